// fennivar-sim --bindings and --check --watch as commands: the binding lines of the demo and of
// effects with every source and every reason for not being fed, compared with expected text in
// tests/fixtures/bindings; and a watched check that runs again when an included header changes.
#include <poll.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>
#include <utime.h>

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <cstdio>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include <winsim/control.h>

namespace {

const std::filesystem::path kFixtures = std::filesystem::path(FENNIVAR_SOURCE_DIR) / "tests" / "fixtures" / "bindings";
const std::string kProgram = FENNIVAR_BINARY_DIR "/bin/fennivar-sim";

std::string ReadFile(const std::filesystem::path& path) {
  std::ifstream file(path, std::ios::binary);
  std::ostringstream text;
  text << file.rdbuf();
  return text.str();
}

void ReplaceAll(std::string& text, const std::string& from, const std::string& to) {
  for (size_t at = 0; (at = text.find(from, at)) != std::string::npos; at += to.size()) text.replace(at, from.size(), to);
}

// The "binding" and "bindings" lines of fennivar-sim run in the fixture folder, with the source
// tree's Windows path written SOURCE (also where quoted strings double its backslashes).
std::string BindingLines(const std::string& arguments, int& status) {
  const std::string command = "cd '" + kFixtures.string() + "' && '" + kProgram + "' " + arguments + " 2>/dev/null";
  FILE* pipe = popen(command.c_str(), "r");
  std::string text;
  if (pipe) {
    char buffer[4096];
    size_t n;
    while ((n = fread(buffer, 1, sizeof buffer, pipe)) > 0) text.append(buffer, n);
    const int result = pclose(pipe);
    status = WIFEXITED(result) ? WEXITSTATUS(result) : -1;
  }
  const std::string source = winsim::ToWindowsPath(FENNIVAR_SOURCE_DIR);
  std::string escaped = source;
  ReplaceAll(escaped, "\\", "\\\\");
  std::istringstream lines(text);
  std::string line, kept;
  while (std::getline(lines, line)) {
    if (line.rfind("binding", 0) != 0) continue;
    ReplaceAll(line, escaped, "SOURCE");
    ReplaceAll(line, source, "SOURCE");
    kept += line + "\n";
  }
  return kept;
}

struct BindingCase {
  const char* name;       // of the expected text in tests/fixtures/bindings
  const char* arguments;  // run in tests/fixtures/bindings; FIXTURES stands for its full path
};

class BindingsCommand : public testing::TestWithParam<BindingCase> {};

TEST_P(BindingsCommand, PrintsTheExpectedLines) {
  int status = -1;
  std::string arguments = GetParam().arguments;
  ReplaceAll(arguments, "FIXTURES", kFixtures.string());
  const std::string lines = BindingLines(arguments, status);
  EXPECT_EQ(lines, ReadFile(kFixtures / (std::string(GetParam().name) + ".txt")));
  EXPECT_EQ(status, 0);
}

INSTANTIATE_TEST_SUITE_P(Fixtures, BindingsCommand,
                         testing::Values(BindingCase{"sources", "--check FIXTURES/sources.fx --bindings"},
                                         BindingCase{"unfed", "--check FIXTURES/unfed.fx --bindings"},
                                         BindingCase{"scene", "--bindings scene.json"},
                                         BindingCase{"demo", "--bindings ../../../examples/demo/scene.json"}),
                         [](const auto& info) { return std::string(info.param.name); });

TEST(BindingsCommandUsage, AnEffectThatFailsHasNoBindingLines) {
  int status = -1;
  const std::filesystem::path folder = std::filesystem::temp_directory_path() / ("fennivar-bindings-" + std::to_string(getpid()));
  std::filesystem::create_directories(folder);
  std::ofstream(folder / "bad.fx") << "float4 a : WORLD;\n";
  EXPECT_EQ(BindingLines("--check '" + (folder / "bad.fx").string() + "' --bindings", status), "");
  EXPECT_EQ(status, 1);
  std::filesystem::remove_all(folder);
}

// fennivar-sim --check --watch in a process of its own, read line by line.
class WatchedCheck {
 public:
  explicit WatchedCheck(const std::string& file) {
    int fds[2];
    if (pipe(fds) != 0) return;
    pid_ = fork();
    if (pid_ == 0) {
      dup2(fds[1], STDOUT_FILENO);
      close(fds[0]);
      close(fds[1]);
      execl(kProgram.c_str(), kProgram.c_str(), "--check", file.c_str(), "--watch", static_cast<char*>(nullptr));
      _exit(127);
    }
    close(fds[1]);
    out_ = fds[0];
  }
  ~WatchedCheck() {
    if (pid_ > 0) {
      kill(pid_, SIGINT);
      int status = 0;
      waitpid(pid_, &status, 0);
    }
    if (out_ >= 0) close(out_);
  }

  // The lines printed up to and including the next one that starts with `last`; what came so
  // far when the process ends or 30 s pass without it (a hang fails instead of waiting forever).
  std::vector<std::string> LinesUntil(const std::string& last) {
    std::vector<std::string> lines;
    int waits = 0;
    for (;;) {
      const size_t newline = buffer_.find('\n');
      if (newline != std::string::npos) {
        lines.push_back(buffer_.substr(0, newline));
        buffer_.erase(0, newline + 1);
        if (lines.back().rfind(last, 0) == 0) return lines;
        continue;
      }
      pollfd fd{out_, POLLIN, 0};
      if (poll(&fd, 1, 100) <= 0) {
        if (++waits == 300) return lines;
        continue;
      }
      char chunk[1024];
      const ssize_t n = read(out_, chunk, sizeof chunk);
      if (n <= 0) return lines;
      buffer_.append(chunk, static_cast<size_t>(n));
    }
  }

 private:
  pid_t pid_ = -1;
  int out_ = -1;
  std::string buffer_;
};

TEST(WatchCommand, ChecksAgainWhenAnIncludedHeaderChanges) {
  const std::filesystem::path folder = std::filesystem::temp_directory_path() / ("fennivar-watch-" + std::to_string(getpid()));
  std::filesystem::create_directories(folder);
  auto write = [&folder](const std::string& name, const std::string& text, time_t seconds) {
    std::ofstream(folder / name, std::ios::binary) << text;
    utimbuf times{seconds, seconds};
    utime((folder / name).c_str(), &times);
  };
  write("common.fxh", "#define TINT 1\n", 1'600'000'000);
  write("watched.fx",
        "#include \"common.fxh\"\nfloat Tint = TINT;\nfloat4 PS() : COLOR { return Tint; }\n"
        "technique T { pass P { PixelShader = compile ps_2_0 PS(); } }\n",
        1'600'000'000);
  const std::string path = winsim::ToWindowsPath((folder / "watched.fx").string());

  WatchedCheck watch((folder / "watched.fx").string());
  EXPECT_THAT(watch.LinesUntil("log done."), testing::ElementsAre("log Loading effect file: " + path, "log done."));

  // A broken header: the check runs again and ends with the error box.
  write("common.fxh", "#define TINT 1\nfloat Broken = ;\n", 1'600'000'100);
  const std::vector<std::string> broken = watch.LinesUntil("box ");
  ASSERT_GE(broken.size(), 3u);
  EXPECT_EQ(broken[0], "log ");  // the end of the first check's lines
  EXPECT_EQ(broken[1], "log Loading effect file: " + path);
  EXPECT_THAT(broken, testing::Contains(testing::HasSubstr("common.fxh(2,")));

  // Mended: it loads again.
  write("common.fxh", "#define TINT 2\n", 1'600'000'200);
  EXPECT_THAT(watch.LinesUntil("log done."), testing::ElementsAre("log Loading effect file: " + path, "log done."));

  std::filesystem::remove_all(folder);
}

}  // namespace
