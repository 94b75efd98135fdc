/*
 * Builds the sandbox's promotion answers from a byte-wise hash of fixed numbers, so every id and
 * code comes out the same for the same inputs. Mix combines two 64-bit values, and Code turns one
 * seed into a string of letters and digits. AdZoneBook::Account derives a publisher's site and two
 * starting ad zones from the member id, then appends the zones that Create stored under the mutex.
 * AuctionCodeJson checks the site and zone against that account before it derives each link code
 * from item, zone and member. Answers that succeed go through OkEnvelope, and refusals are built
 * by RefusalJson.
 */
#include "sim/promotion_services.h"

#include <algorithm>
#include <charconv>

#include "sim/answer_json.h"

namespace corvane::sim {

namespace {

// Hashes the 16 bytes of `a` and then `b`, low byte first, with an xor and a multiply per byte. It
// then xors in the hash shifted right by 31, so the low bits that callers take with % also depend
// on the high bits.
std::uint64_t Mix(std::uint64_t a, std::uint64_t b) {
  std::uint64_t hash = 0xcbf29ce484222325ULL;
  for (const std::uint64_t value : {a, b}) {
    for (int shift = 0; shift < 64; shift += 8) {
      hash = (hash ^ ((value >> shift) & 0xFF)) * 0x100000001b3ULL;
    }
  }
  return hash ^ (hash >> 31);
}

// Letters and digits as the platform's short codes use them.
std::string Code(std::uint64_t seed, std::size_t length) {
  static constexpr std::string_view kAlphabet =
      "0123456789abcdefghijklmnopqrstuvwxyzABCDEFGHIJKLMNOPQRSTUVWXYZ";
  std::string code;
  for (std::size_t i = 0; i < length; ++i) {
    // Each character reseeds from the previous seed and its position only, so codes of one seed
    // share a prefix: Code(s, 7) is the first 7 characters of Code(s, 11).
    seed = Mix(seed, i);
    // The alphabet has 62 symbols, so each character is chosen by seed % 62.
    code += kAlphabet[seed % kAlphabet.size()];
  }
  return code;
}

void AppendField(std::string& out, std::string_view name, std::string_view utf8) {
  // `out` must not be empty, since back() is read. The first field after '{' gets no comma, and
  // each later field does.
  if (out.back() != '{') out += ',';
  AppendJsonString(out, name);
  out += ':';
  AppendJsonString(out, utf8);
}

}  // namespace

std::optional<std::uint64_t> IdOf(std::string_view text) {
  std::uint64_t id = 0;
  // Nineteen digits always fit in uint64, so from_chars cannot overflow here. A sign or a trailing
  // non-digit fails ("12a" leaves `end` short of the text). Leading zeros are accepted, so "007"
  // gives 7.
  if (text.empty() || text.size() > 19) return std::nullopt;
  const auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), id);
  if (error != std::errc() || end != text.data() + text.size() || id == 0) return std::nullopt;
  return id;
}

std::string PidText(const PublisherAccount& account, std::uint64_t adZoneId) {
  return "mm_" + std::to_string(account.memberId) + "_" + std::to_string(account.siteId) + "_" +
         std::to_string(adZoneId);
}

PublisherAccount AdZoneBook::Account(std::uint64_t memberId) const {
  PublisherAccount account;
  account.memberId = memberId;
  // Site ids always fall in [1000000, 9999999] and zone ids in [100000000, 999999999]. Both are
  // derived from the member alone, with different second arguments to Mix.
  account.siteId = 1000000 + Mix(memberId, 1) % 9000000;
  account.siteNameUtf8 = "沙盒推广网站";
  account.gcid = "8";
  account.adZones = {{100000000 + Mix(memberId, 2) % 900000000, "默认推广位"},
                     {100000000 + Mix(memberId, 3) % 900000000, "微信群推广"}};
  // The lock covers only the read of created_. The account is returned as a copy, so callers use
  // it without holding the lock.
  std::lock_guard lock(mutex_);
  if (const auto found = created_.find(memberId); found != created_.end()) {
    account.adZones.insert(account.adZones.end(), found->second.begin(), found->second.end());
  }
  return account;
}

AdZoneBook::Created AdZoneBook::Create(std::uint64_t memberId, std::string_view siteId,
                                       std::string_view nameUtf8) {
  // Account takes the mutex itself, so it is called before the lock below; std::mutex is not
  // recursive.
  const PublisherAccount account = Account(memberId);
  // A malformed site id gives nullopt, which never equals a value, so it gets the same refusal as
  // a foreign site.
  if (IdOf(siteId) != account.siteId) return {0, "网站不存在"};
  if (nameUtf8.empty()) return {0, "请输入推广位名称"};
  // The limit counts bytes, not characters: 96 bytes hold 32 three-byte CJK characters.
  if (nameUtf8.size() > kMaxNameBytes) return {0, "推广位名称过长"};
  std::lock_guard lock(mutex_);
  std::vector<AdZone>& created = created_[memberId];
  if (created.size() >= kMaxCreatedPerMember) return {0, "推广位数量已达上限"};
  // Ids follow from the member and the count, so a sandbox started again gives the same ones.
  const std::uint64_t id = 100000000 + Mix(memberId, 100 + created.size()) % 900000000;
  created.push_back({id, std::string(nameUtf8)});
  return {id, {}};
}

std::string AdZoneListJson(const PublisherAccount& account) {
  // gcid is appended unquoted, so it must already be JSON number text such as "8".
  std::string data = "{\"otherList\":[{\"memberid\":" + std::to_string(account.memberId) +
                     ",\"siteid\":" + std::to_string(account.siteId);
  data += ",\"name\":";
  AppendJsonString(data, account.siteNameUtf8);
  data += ",\"gcid\":" + account.gcid +
          "}],\"otherAdzones\":[{\"id\":" + std::to_string(account.siteId) + ",\"name\":";
  AppendJsonString(data, account.siteNameUtf8);
  data += ",\"sub\":[";
  for (std::size_t i = 0; i < account.adZones.size(); ++i) {
    if (i) data += ',';
    data += "{\"id\":" + std::to_string(account.adZones[i].id) + ",\"name\":";
    AppendJsonString(data, account.adZones[i].nameUtf8);
    data += '}';
  }
  data += "]}]}";
  return OkEnvelope(data);
}

std::string AdZoneCreatedJson(std::uint64_t siteId, std::uint64_t adZoneId) {
  return OkEnvelope("{\"siteId\":" + std::to_string(siteId) +
                    ",\"adzoneId\":" + std::to_string(adZoneId) + "}");
}

std::string RefusalJson(std::string_view messageUtf8) {
  std::string out = "{\"data\":null,\"info\":{\"message\":";
  AppendJsonString(out, messageUtf8);
  return out + ",\"ok\":false},\"ok\":false,\"invalidKey\":null}";
}

bool IsPromotable(std::uint64_t auctionId) {
  // Hashes the item id with a fixed 7; the items whose result is divisible by 20 are the
  // unpromotable ones.
  return Mix(auctionId, 7) % 20 != 0;
}

std::string AuctionCodeJson(const PublisherAccount& account, std::string_view siteId,
                            std::string_view adZoneId, std::string_view auctionId,
                            const Item* item) {
  const std::optional<std::uint64_t> site = IdOf(siteId);
  const std::optional<std::uint64_t> zone = IdOf(adZoneId);
  // An unparseable zone is nullopt and never matches an id, so it is refused just like a zone the
  // member does not own.
  const bool ours =
      site == account.siteId && std::any_of(account.adZones.begin(), account.adZones.end(),
                                            [&](const AdZone& z) { return zone == z.id; });
  if (!ours) return RefusalJson("推广位不存在");
  const std::optional<std::uint64_t> id = IdOf(auctionId);
  // An unparseable or unpromotable item is not refused. It gets "ok" with only the type field.
  if (!id || !IsPromotable(*id)) return OkEnvelope("{\"type\":\"auction\"}");

  const std::string pid = PidText(account, *zone);
  // The seed ties every code to item, zone and member. Each field xors a different small constant
  // into it, so one conversion's codes differ from each other.
  const std::uint64_t seed = Mix(Mix(*id, *zone), account.memberId);
  std::string data = "{";
  AppendField(data, "taoToken", "￥" + Code(seed, 11) + "￥");
  // Coupon fields appear only when the catalogue knows the item and its coupon amount is positive.
  const bool coupon = item && item->couponAmount > 0;
  if (coupon) {
    AppendField(data, "couponShortLinkUrl",
                "https://s.click.sandbox.localhost/" + Code(seed ^ 2, 7));
  }
  AppendField(data, "qrCodeUrl",
              "//gqrcode.sandbox.localhost/img?type=cs&text=" + Code(seed ^ 3, 16));
  AppendField(data, "clickUrl",
              "https://s.click.sandbox.localhost/t?e=" + Code(seed ^ 4, 40) + "&pid=" + pid);
  if (coupon) {
    AppendField(data, "couponLinkTaoToken", "￥" + Code(seed ^ 5, 11) + "￥");
    AppendField(data, "couponLink",
                "https://uland.sandbox.localhost/coupon/edetail?e=" + Code(seed ^ 6, 32) +
                    "&pid=" + pid + "&af=1");
  }
  AppendField(data, "type", "auction");
  AppendField(data, "shortLinkUrl", "https://s.click.sandbox.localhost/" + Code(seed ^ 7, 7));
  data += '}';
  return OkEnvelope(data);
}

}  // namespace corvane::sim
