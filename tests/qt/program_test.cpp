// The desktop program's command line: a bad option is reported and nothing opens.
#include <gtest/gtest.h>

#include <QProcess>
#include <QProcessEnvironment>

namespace corvane::testing {
namespace {

// One command line run against the program: the arguments it gets, the exit code it must return
// and a text that must appear somewhere in what it prints.
struct ProgramCase {
  const char* name;
  QStringList arguments;
  int exitCode;
  const char* output;  // expected in stdout or stderr
  // gtest calls PrintTo to describe a parameter, so a failing case is shown by its name rather
  // than by its raw bytes.
  friend void PrintTo(const ProgramCase& c, std::ostream* os) { *os << c.name; }
};

class ProgramTest : public ::testing::TestWithParam<ProgramCase> {};

TEST_P(ProgramTest, AnswersItsCommandLine) {
  QProcess program;
  // CORVANE_BINARY_DIR is a string-literal macro joined to "/app/corvane" at compile time, so the
  // test runs the program built alongside it.
  program.start(QStringLiteral(CORVANE_BINARY_DIR "/app/corvane"), GetParam().arguments);
  // waitForFinished returns false when the 60-second wait runs out; ASSERT ends the test there, so
  // the checks below never read a program that is still running.
  ASSERT_TRUE(program.waitForFinished(60000));
  // The exit code only means something after a normal exit; a crash fails here instead.
  EXPECT_EQ(program.exitStatus(), QProcess::NormalExit);
  EXPECT_EQ(program.exitCode(), GetParam().exitCode);
  // The two streams are joined so a case passes whichever stream the program prints its text to.
  const QString output = program.readAllStandardOutput() + program.readAllStandardError();
  EXPECT_TRUE(output.contains(QString::fromUtf8(GetParam().output))) << output.toStdString();
}

// The lambda names each instance after its case, so gtest shows
// "Options/ProgramTest.AnswersItsCommandLine/Help" and the like.
INSTANTIATE_TEST_SUITE_P(
    Options, ProgramTest,
    ::testing::Values(
        ProgramCase{"Help", {"--help"}, 0, "usage: corvane [--sandbox]"},
        ProgramCase{"Unknown", {"--sandbx"}, 2, "unknown argument \"--sandbx\""},
        ProgramCase{"StrayWord", {"连衣裙"}, 2, "unknown argument \"连衣裙\""},
        ProgramCase{"Version", {"--version"}, 0, "corvane 0."},
        ProgramCase{"MissingValue", {"--seller-host"}, 2, "--seller-host needs a value"},
        ProgramCase{"BadHost",
                    {"--publisher-host", "pub.example.com/x"},
                    2,
                    "--publisher-host takes HOST[:PORT]"},
        ProgramCase{"BadPort", {"--seller-host=s.example.com:99999"}, 2, "HOST[:PORT]"},
        ProgramCase{"SignInBaseWithPath",
                    {"--sign-in-url-base", "https://login.example.com/member"},
                    2,
                    "--sign-in-url-base takes http(s)://HOST[:PORT]"},
        ProgramCase{"FilterListNotHttp",
                    {"--filter-list-url", "ftp://www.example.com/"},
                    2,
                    "--filter-list-url takes an http(s) URL"},
        ProgramCase{"FlagWithAValue", {"--sandbox=1"}, 2, "--sandbox takes no value"},
        ProgramCase{
            "EmptyValue", {"--seller-host="}, 2, "--seller-host takes HOST[:PORT], not \"\""},
        ProgramCase{"SandboxWithAHost",
                    {"--sandbox", "--publisher-host", "pub.example.com"},
                    2,
                    "--sandbox chooses its own hosts"},
        ProgramCase{"HelpNamesTheSandboxSwitches", {"--help"}, 0, "--check-every N"},
        ProgramCase{"SandboxSwitchWithoutSandbox",
                    {"--check-every", "20"},
                    2,
                    "the sandbox's switches need --sandbox"},
        ProgramCase{
            "BadSandboxSwitch", {"--sandbox", "--session-lifetime", "0"}, 2, "--session-lifetime"}),
    [](const auto& info) { return std::string(info.param.name); });

// Without a display the program says so in one line and exits 2, whether no display is named
// or the one named cannot be reached; Qt's own abort (and its advice to reinstall) never shows.
TEST(ProgramWithoutDisplayTest, SaysADisplayIsNeeded) {
  // The empty string stands for no display named; ":97" is a named display the test expects to be
  // unreachable.
  for (const char* display : {"", ":97"}) {
    SCOPED_TRACE(display);
    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    // Forcing the xcb platform and dropping WAYLAND_DISPLAY makes Qt need an X display, whatever
    // session the test runs in.
    environment.insert(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("xcb"));
    environment.remove(QStringLiteral("WAYLAND_DISPLAY"));
    // A non-empty name is set as DISPLAY; otherwise DISPLAY is removed from the inherited
    // environment.
    if (*display) {
      environment.insert(QStringLiteral("DISPLAY"), QString::fromLatin1(display));
    } else {
      environment.remove(QStringLiteral("DISPLAY"));
    }
    QProcess program;
    program.setProcessEnvironment(environment);
    program.start(QStringLiteral(CORVANE_BINARY_DIR "/app/corvane"), {});
    ASSERT_TRUE(program.waitForFinished(60000));
    EXPECT_EQ(program.exitStatus(), QProcess::NormalExit);
    EXPECT_EQ(program.exitCode(), 2);
    // Only stderr is read here: the display message is expected there.
    const QString output = program.readAllStandardError();
    EXPECT_TRUE(output.contains(QStringLiteral("corvane: no display"))) << output.toStdString();
    // The message must also point to the offscreen platform as the way to run without a display.
    EXPECT_TRUE(output.contains(QStringLiteral("QT_QPA_PLATFORM=offscreen")));
    EXPECT_FALSE(output.contains(QStringLiteral("Reinstalling"))) << output.toStdString();
    // Exactly one newline means the program printed its single line and nothing else.
    EXPECT_EQ(output.count(QLatin1Char('\n')), 1) << output.toStdString();
  }
}

}  // namespace
}  // namespace corvane::testing
