// HTML of the sandbox pages. Texts are UTF-8; user input is escaped.
#include "sim/pages.h"

namespace corvane::sim {

namespace {

// Wraps `body` in a complete UTF-8 document. Only the title is escaped here; the body is inserted
// as it is, so callers must escape any user text inside it, as every caller in this file does.
std::string Page(std::string_view title, std::string_view body) {
  std::string html =
      "<!DOCTYPE html>\n<html lang=\"zh-CN\"><head><meta charset=\"utf-8\">"
      "<style>body{font:14px sans-serif;margin:12px}h1{font-size:18px;margin:0 0 8px}"
      "p{margin:6px 0}.error{color:#c00}</style><title>";
  html += HtmlEscape(title);
  html += "</title></head>\n<body>\n";
  html += body;
  html += "\n</body></html>\n";
  return html;
}

}  // namespace

// Escapes the five characters that matter in element text and in double- or single-quoted
// attributes. Every other byte passes through unchanged, so UTF-8 multibyte sequences stay intact.
// Example: `a<"b">` becomes `a&lt;&quot;b&quot;&gt;`.
std::string HtmlEscape(std::string_view text) {
  std::string out;
  // Only a lower bound: each escaped character adds four to five bytes beyond this.
  out.reserve(text.size());
  for (const char c : text) {
    switch (c) {
      case '&':
        out += "&amp;";
        break;
      case '<':
        out += "&lt;";
        break;
      case '>':
        out += "&gt;";
        break;
      case '"':
        out += "&quot;";
        break;
      case '\'':
        out += "&#39;";
        break;
      default:
        out += c;
    }
  }
  return out;
}

std::string LoginFormHtml(std::string_view error, std::string_view userName,
                          std::string_view redirectTarget) {
  std::string body = "<h1>沙盒联盟 · 登录</h1>\n";
  // The error paragraph appears only when there is an error. Its id lets a client find the
  // message.
  if (!error.empty()) body += "<p class=\"error\" id=\"error\">" + HtmlEscape(error) + "</p>\n";
  body +=
      "<form method=\"post\" action=\"/member/login.jhtml\" id=\"login-form\">\n"
      "<p><label for=\"username\">账户名：</label>"
      "<input type=\"text\" id=\"username\" name=\"username\" value=\"" +
      HtmlEscape(userName) +
      "\"></p>\n"
      "<p><label for=\"password\">密码：</label>"
      "<input type=\"password\" id=\"password\" name=\"password\"></p>\n"
      "<input type=\"hidden\" name=\"redirectURL\" value=\"" +
      HtmlEscape(redirectTarget) +
      "\">\n"
      "<p><button type=\"submit\" id=\"sign-in\">登录</button></p>\n"
      "</form>\n<p>沙盒环境：任意非空的账户名和密码均可登录。</p>";
  return Page("登录", body);
}

// A null `userName` means nobody is signed in, and the page then offers `loginUrl` as a link.
std::string PublisherHomeHtml(const std::string* userName, std::string_view loginUrl) {
  if (userName) {
    return Page("已登录", "<h1>已登录</h1>\n<p id=\"signed-in\">当前账户：" +
                              HtmlEscape(*userName) + "</p>\n<p>请回到程序点击确认。</p>");
  }
  return Page("未登录",
              "<h1>未登录</h1>\n<p><a href=\"" + HtmlEscape(loginUrl) + "\">前往登录</a></p>");
}

std::string MessageHtml(std::string_view title, std::string_view message) {
  // The title is escaped twice, each time on its own: once by Page for <title> and once here for
  // the heading.
  return Page(title, "<h1>" + HtmlEscape(title) + "</h1>\n<p>" + HtmlEscape(message) + "</p>");
}

// `x5secdata` travels through the hidden field, so the POST to /punish returns exactly the value
// the page was opened with.
std::string CheckPageHtml(std::string_view x5secdata) {
  return Page("安全验证",
              "<h1>安全验证</h1>\n<p>访问过于频繁，请完成验证后继续。</p>\n"
              "<form method=\"post\" action=\"/punish\" id=\"check-form\">\n"
              "<input type=\"hidden\" name=\"x5secdata\" value=\"" +
                  HtmlEscape(x5secdata) +
                  "\">\n<p><button type=\"submit\" id=\"not-a-robot\">我不是机器人</button></p>\n"
                  "</form>");
}

std::string CheckPassedHtml() {
  return Page("验证通过", "<h1 id=\"passed\">验证通过</h1>\n<p>请回到程序继续采集。</p>");
}

}  // namespace corvane::sim
