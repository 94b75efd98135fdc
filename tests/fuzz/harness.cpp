// The libFuzzer entry of one harness: the input goes through the harness's property check,
// which throws (and so ends the run as a crash) when a property breaks.
#include <cstddef>
#include <cstdint>
#include <string_view>

#include CORVANE_FUZZ_HEADER

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  corvane::fuzz::CORVANE_FUZZ_CHECK(std::string_view(reinterpret_cast<const char*>(data), size));
  return 0;
}
