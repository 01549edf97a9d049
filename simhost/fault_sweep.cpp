// The fault sweep's driver: the counting run, the choice of sites, a child process per run with
// a time limit, and the verdict on each run against the unfailed one.
#include "simhost/fault_sweep.h"

#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <sys/wait.h>
#include <time.h>
#include <unistd.h>

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <map>
#include <optional>
#include <ostream>
#include <random>
#include <sstream>

#include <winsim/control.h>

#include "simhost/fault_expectations.h"
#include "simhost/fault_sites.h"
#include "simhost/output.h"
#include "simhost/scene_checks.h"
#include "simhost/scene_reader.h"
#include "simhost/simulation.h"

namespace simhost {
namespace {

// Seconds on the monotonic clock (<chrono> does not build with the host's execution character set).
double Now() {
  // Used both for the children's deadlines and for measuring how long a run took.
  timespec t{};
  clock_gettime(CLOCK_MONOTONIC, &t);
  return static_cast<double>(t.tv_sec) + static_cast<double>(t.tv_nsec) / 1e9;
}

// What is left in winsim once a run has finished, beyond the Direct3D objects it lists.
struct Leftovers {
  // Counts read from winsim after the simulation is gone; Problems compares them with the
  // baseline's.
  size_t windows = 0, menus = 0, hooks = 0, gdiObjects = 0;
  int gdiplusObjects = 0, gdiplusTokens = 0;
};

// A child's report, read back by the parent.
struct RunReport {
  bool ended = false;  // the child wrote its whole report
  // True by default, so a counting report, which has no "reached" line, is not flagged as
  // unreached.
  bool reached = true;  // the failed call happened (a counting run fails none)
  std::string startError;
  std::vector<std::string> messages;  // log and box lines, failures returned to the host
  std::vector<std::string> leaks;
  Leftovers left;
  std::vector<FaultSite> sites;  // counting run
  uint64_t calls = 0;
  // From the parent's side.
  int waitStatus = 0;
  bool timedOut = false;
  // Collected from the error pipe while the child runs.
  std::string errors;  // the child's standard error
  double seconds = 0;
};

// ---- the child's side -------------------------------------------------------------------------

bool IsMessage(const std::string& line) {
  // The kinds of output line that reach the user; Problems compares them by count against the
  // baseline's.
  return line.rfind("log ", 0) == 0 || line.rfind("box ", 0) == 0 ||
         line.rfind("event Initialize returned ", 0) == 0 || line.rfind("event OnResetDevice returned ", 0) == 0;
}

// Retries on EINTR and on partial writes; any other error stops it silently, and the parent then
// sees no "end" line.
void WriteAll(int fd, const std::string& text) {
  size_t done = 0;
  while (done < text.size()) {
    const ssize_t n = write(fd, text.data() + done, text.size() - done);
    if (n < 0 && errno == EINTR) continue;
    if (n <= 0) return;
    done += static_cast<size_t>(n);
  }
}

// Plays the scene and writes the report to `fd`; the site watch is already set up.
void PlayAndReport(const Scene& scene, const std::string& pluginPath, bool counting, int fd) {
  // The report is built in memory and written once at the end, so a child that dies during the run
  // sends no "end" line.
  std::string report;
  {
    // The scope destroys the simulation and the output before the leftovers below are counted, so
    // those counts are of what outlives the simulation.
    Output output(nullptr);
    SimulationOptions options;
    options.pluginPath = pluginPath;
    Simulation simulation(scene, output, options);
    std::string error;
    if (simulation.Start(error)) {
      simulation.RunTimeline();
    } else {
      report += "start-error " + EscapeText(error, false) + "\n";
    }
    for (const std::string& leak : simulation.Finish()) report += "leak " + leak + "\n";
    // Stopped after Finish, so fault points reached while finishing are still counted or failed.
    StopWatchingFaultSites();
    for (const std::string& line : output.Lines()) {
      if (IsMessage(line)) report += "message " + line + "\n";
    }
  }
  char left[160];
  // The field order must match the sscanf in ParseReport.
  std::snprintf(left, sizeof left, "left %zu %zu %zu %zu %d %d\n", winsim::LiveWindowCount(), winsim::LiveMenuCount(),
                winsim::LiveHookCount(), winsim::LiveGdiObjectCount(), winsim::LiveGdiplusObjects(),
                winsim::LiveGdiplusTokens());
  report += left;
  // A counting run reports its sites and total calls; a failing run reports whether its target was
  // hit.
  if (counting) {
    for (const FaultSite& site : CountedFaultSites()) report += "site " + site.Key() + "\n";
    report += "calls " + std::to_string(CountedFaultCalls()) + "\n";
  } else {
    report += std::string("reached ") + (FaultSiteReached() ? "1" : "0") + "\n";
  }
  // ParseReport sets `ended` only from this line.
  report += "end\n";
  WriteAll(fd, report);
}

// ---- the parent's side ------------------------------------------------------------------------

struct Child {
  pid_t pid = -1;
  int reportFd = -1, errorFd = -1;
  std::string report, errors;
  double started = 0, deadline = 0;
  // The run number, which says where finish stores this child's report in the results.
  size_t index = 0;  // which run
};

// Each child gets two pipes, one for its report and one that becomes its standard error; nullopt
// on failure, with errno left for the caller's message.
template <class Body>
std::optional<Child> Spawn(Body body, double timeoutSeconds) {
  int reportPipe[2], errorPipe[2];
  if (pipe2(reportPipe, O_CLOEXEC) != 0) return std::nullopt;
  if (pipe2(errorPipe, O_CLOEXEC) != 0) {
    close(reportPipe[0]);
    close(reportPipe[1]);
    return std::nullopt;
  }
  // Without this flush, stdio output still buffered in the parent would be written a second time
  // by the child's exit.
  std::fflush(nullptr);
  const pid_t pid = fork();
  if (pid < 0) {
    for (int fd : {reportPipe[0], reportPipe[1], errorPipe[0], errorPipe[1]}) close(fd);
    return std::nullopt;
  }
  if (pid == 0) {
    close(reportPipe[0]);
    close(errorPipe[0]);
    // The child's standard error goes to the pipe and its standard output is discarded.
    dup2(errorPipe[1], STDERR_FILENO);
    const int null = open("/dev/null", O_WRONLY);
    if (null >= 0) dup2(null, STDOUT_FILENO);
    body(reportPipe[1]);
    close(reportPipe[1]);
    // exit, not _exit: the sanitizers' checks at exit belong to the run.
    std::exit(0);
  }
  // The parent closes the write ends, so reads reach end of file once the child has closed its own
  // ends.
  close(reportPipe[1]);
  close(errorPipe[1]);
  Child child;
  child.pid = pid;
  child.reportFd = reportPipe[0];
  child.errorFd = errorPipe[0];
  child.started = Now();
  child.deadline = child.started + timeoutSeconds;
  return child;
}

// Each line is a kind word and the rest; unknown kinds are ignored, and a report without "end"
// leaves `ended` false.
RunReport ParseReport(const Child& child, int waitStatus, bool timedOut) {
  RunReport run;
  run.waitStatus = waitStatus;
  run.timedOut = timedOut;
  run.errors = child.errors;
  run.seconds = Now() - child.started;
  std::istringstream lines(child.report);
  std::string line;
  while (std::getline(lines, line)) {
    const size_t blank = line.find(' ');
    const std::string kind = line.substr(0, blank);
    const std::string rest = blank == std::string::npos ? "" : line.substr(blank + 1);
    if (kind == "end") {
      run.ended = true;
    } else if (kind == "message") {
      run.messages.push_back(rest);
    } else if (kind == "leak") {
      run.leaks.push_back(rest);
    } else if (kind == "start-error") {
      run.startError = rest;
    } else if (kind == "reached") {
      run.reached = rest == "1";
    } else if (kind == "calls") {
      run.calls = std::strtoull(rest.c_str(), nullptr, 10);
    } else if (kind == "site") {
      FaultSite site;
      if (FaultSite::FromKey(rest, site)) run.sites.push_back(std::move(site));
    } else if (kind == "left") {
      Leftovers& l = run.left;
      // Fields the line lacks stay zero.
      std::sscanf(rest.c_str(), "%zu %zu %zu %zu %d %d", &l.windows, &l.menus, &l.hooks, &l.gdiObjects,
                  &l.gdiplusObjects, &l.gdiplusTokens);
    }
  }
  return run;
}

// Runs `count` children, at most `jobs` at a time, each with its time limit; `body(i, fd)` is the
// child's work for run i. Results come back by run.
template <class Body>
std::vector<RunReport> RunChildren(size_t count, int jobs, double timeoutSeconds, Body body,
                                   std::ostream& err) {
  std::vector<RunReport> results(count);
  std::vector<Child> running;
  size_t next = 0;
  // A timed-out child is killed first; waitpid is retried on EINTR, and then the pipes are closed
  // and the report is parsed.
  auto finish = [&](Child& child, bool timedOut) {
    if (timedOut) kill(child.pid, SIGKILL);
    int status = 0;
    while (waitpid(child.pid, &status, 0) < 0 && errno == EINTR) {
    }
    close(child.reportFd);
    close(child.errorFd);
    results[child.index] = ParseReport(child, status, timedOut);
  };
  while (next < count || !running.empty()) {
    // A `jobs` value below 1 runs one child at a time.
    while (next < count && running.size() < static_cast<size_t>(std::max(1, jobs))) {
      const size_t index = next++;
      std::optional<Child> child = Spawn([&](int fd) { body(index, fd); }, timeoutSeconds);
      if (!child) {
        err << "fennivar-sim: cannot start a run: " << std::strerror(errno) << "\n";
        // The default report left here has waitStatus 0 and no "end", so Problems gives "exited
        // with status 0: the run could not be started".
        results[index].errors = "the run could not be started";
        continue;
      }
      child->index = index;
      running.push_back(std::move(*child));
    }
    if (running.empty()) break;
    // Entries 2i and 2i+1 are child i's report and error pipes; the erasures below keep that
    // pairing.
    std::vector<pollfd> fds;
    for (const Child& child : running) {
      fds.push_back({child.reportFd, POLLIN, 0});
      fds.push_back({child.errorFd, POLLIN, 0});
    }
    double soonest = running.front().deadline;
    for (const Child& child : running) soonest = std::min(soonest, child.deadline);
    // Waits until the nearest deadline plus 1 ms, between 0 and 1000 ms; a deadline 0.25 s away
    // gives 251 ms.
    const int waitMs = static_cast<int>(std::clamp((soonest - Now()) * 1000 + 1, 0.0, 1000.0));
    poll(fds.data(), fds.size(), waitMs);
    for (size_t i = 0; i < running.size();) {
      Child& child = running[i];
      bool open = false;
      for (int k = 0; k < 2; ++k) {
        const pollfd& p = fds[2 * i + k];
        std::string& into = k == 0 ? child.report : child.errors;
        // A stream counts as open when it had nothing ready or delivered data; a read that returns
        // 0 or fails at hang-up counts as closed.
        if (p.revents & (POLLIN | POLLHUP | POLLERR)) {
          char buffer[8192];
          const ssize_t n = read(p.fd, buffer, sizeof buffer);
          if (n > 0) {
            into.append(buffer, static_cast<size_t>(n));
            open = true;
          }
        } else {
          open = true;
        }
      }
      // Both pipes are closed only when neither yielded data in this round, at which point the
      // child is reaped.
      if (!open) {
        finish(child, false);
        // i is not advanced, because the next child has moved into slot i.
        running.erase(running.begin() + static_cast<std::ptrdiff_t>(i));
        fds.erase(fds.begin() + static_cast<std::ptrdiff_t>(2 * i), fds.begin() + static_cast<std::ptrdiff_t>(2 * i + 2));
      } else if (Now() > child.deadline) {
        finish(child, true);
        running.erase(running.begin() + static_cast<std::ptrdiff_t>(i));
        fds.erase(fds.begin() + static_cast<std::ptrdiff_t>(2 * i), fds.begin() + static_cast<std::ptrdiff_t>(2 * i + 2));
      } else {
        ++i;
      }
    }
  }
  return results;
}

std::string Hex(HRESULT hr) {
  char text[16];
  // Eight uppercase hex digits, zero-padded.
  std::snprintf(text, sizeof text, "0x%08X", static_cast<uint32_t>(hr));
  return text;
}

// The first line of the child's standard error that says what went wrong.
std::string FirstErrorLine(const std::string& errors) {
  // Blank lines and separator lines of only '=' and '-' are skipped; a line with "ERROR:" or
  // "runtime error" wins, otherwise the first remaining line is used.
  std::istringstream lines(errors);
  std::string line, first;
  while (std::getline(lines, line)) {
    if (line.empty() || line.find_first_not_of("=-") == std::string::npos) continue;
    if (first.empty()) first = line;
    if (line.find("ERROR:") != std::string::npos || line.find("runtime error") != std::string::npos) return line;
  }
  return first;
}

// What went wrong in a run, "" when nothing did. The baseline is the unfailed run.
std::string Problems(const RunReport& run, const RunReport& baseline, bool messageNeeded) {
  std::vector<std::string> problems;
  // A run that hung, crashed, exited non-zero or sent no "end" has an incomplete report, so only
  // that single problem is returned.
  if (run.timedOut) {
    problems.push_back("hung (killed after " + std::to_string(static_cast<int>(run.seconds)) + " s)");
  } else if (WIFSIGNALED(run.waitStatus)) {
    std::string text = "crashed (signal " + std::to_string(WTERMSIG(run.waitStatus)) + ")";
    const std::string error = FirstErrorLine(run.errors);
    if (!error.empty()) text += ": " + error;
    problems.push_back(text);
  } else if (!WIFEXITED(run.waitStatus) || WEXITSTATUS(run.waitStatus) != 0 || !run.ended) {
    std::string text = "exited with status " + std::to_string(WIFEXITED(run.waitStatus) ? WEXITSTATUS(run.waitStatus) : -1);
    const std::string error = FirstErrorLine(run.errors);
    if (!error.empty()) text += ": " + error;
    problems.push_back(text);
  }
  if (!problems.empty()) return problems.front();
  if (!run.startError.empty()) problems.push_back("the host could not start: " + run.startError);
  if (!run.reached) problems.push_back("the call was not reached again");
  // Leaks are compared with the baseline only by count.
  if (run.leaks.size() > baseline.leaks.size()) {
    problems.push_back("left " + std::to_string(run.leaks.size() - baseline.leaks.size()) +
                       " Direct3D object(s) alive, the first: " + run.leaks.front());
  }
  auto more = [&](const char* what, long long now, long long before) {
    if (now > before) problems.push_back("left " + std::to_string(now - before) + " " + what);
  };
  more("window(s)", static_cast<long long>(run.left.windows), static_cast<long long>(baseline.left.windows));
  more("menu(s)", static_cast<long long>(run.left.menus), static_cast<long long>(baseline.left.menus));
  more("hook(s)", static_cast<long long>(run.left.hooks), static_cast<long long>(baseline.left.hooks));
  more("GDI object(s)", static_cast<long long>(run.left.gdiObjects), static_cast<long long>(baseline.left.gdiObjects));
  more("GDI+ object(s)", run.left.gdiplusObjects, baseline.left.gdiplusObjects);
  more("GDI+ token(s)", run.left.gdiplusTokens, baseline.left.gdiplusTokens);
  // A failure that was never reached told nothing, so it is not held to a message.
  if (messageNeeded && run.reached) {
    std::map<std::string, int> before;
    for (const std::string& line : baseline.messages) ++before[line];
    bool told = false;
    for (const std::string& line : run.messages) {
      // A line is new only beyond its count in the baseline: with "log A" once in the baseline and
      // twice in the run, the second occurrence counts as told.
      if (before[line]-- <= 0) told = true;
    }
    if (!told) problems.push_back("no message to the user");
  }
  std::string text;
  for (const std::string& problem : problems) text += (text.empty() ? "" : "; ") + problem;
  return text;
}

// The report of a run that went well and left nothing: what the counting run is held to.
RunReport Unfailed() {
  // With no leaks and no leftovers, the counting run must itself leave nothing to pass.
  RunReport run;
  run.ended = true;
  run.reached = true;
  return run;
}

// K of `count` indices, the same K for the same scene every time, in their original order.
std::vector<size_t> Sample(size_t count, int sample) {
  std::vector<size_t> indices(count);
  for (size_t i = 0; i < count; ++i) indices[i] = i;
  if (sample <= 0 || static_cast<size_t>(sample) >= count) return indices;
  // A fixed seed gives the same choice for the same number of sites.
  std::mt19937 random(20261214);
  for (size_t i = count - 1; i > 0; --i) {
    const size_t j = static_cast<size_t>(random() % (i + 1));  // mt19937's output is the same everywhere
    std::swap(indices[i], indices[j]);
  }
  indices.resize(static_cast<size_t>(sample));
  std::sort(indices.begin(), indices.end());
  return indices;
}

}  // namespace

// Exit status 2 for an unreadable scene, 3 when the unfailed run already fails, 4 when there are
// findings, and 0 otherwise, including --list.
int RunFaultSweep(const FaultSweepOptions& options, std::ostream& out, std::ostream& err) {
  Scene scene;
  std::string error;
  if (!ReadSceneFile(options.scenePath, scene, error, SimulatedHostChecks())) {
    err << "fennivar-sim: " << error << "\n";
    return 2;
  }

  // The counting run: the sites, and what an unfailed run prints and leaves.
  const double countingLimit = options.timeoutSeconds > 0 ? options.timeoutSeconds * 10 : 600;
  std::vector<RunReport> counted = RunChildren(
      1, 1, countingLimit,
      [&](size_t, int fd) {
        CountFaultSites(options.pluginPath);
        PlayAndReport(scene, options.pluginPath, true, fd);
      },
      err);
  // RunChildren returns one report per run, so here there is exactly one.
  const RunReport& baseline = counted.front();
  const std::string baselineProblems = Problems(baseline, Unfailed(), false);
  // The baseline must be clean and must have at least one site, since each finding is judged
  // against it.
  if (!baselineProblems.empty() || baseline.sites.empty()) {
    err << "fennivar-sim: the scene fails without any fault: "
        << (baselineProblems.empty() ? "the plug-in made no fallible call" : baselineProblems) << "\n";
    if (!baseline.errors.empty()) err << baseline.errors;
    return 3;
  }
  // Without a given limit, 20 times the baseline's time, but at least 10 s: a 2 s baseline gives
  // 40 s, and a 0.3 s one gives 10 s.
  const double timeout = options.timeoutSeconds > 0 ? options.timeoutSeconds : std::max(10.0, 20 * baseline.seconds);

  const std::vector<size_t> chosen = Sample(baseline.sites.size(), options.sample);
  out << "sweep " << options.scenePath << ": " << baseline.calls << " fallible calls at "
      << baseline.sites.size() << " call sites; failing "
      << (chosen.size() == baseline.sites.size() ? "each" : std::to_string(chosen.size()) + " of them (sampled)")
      << "\n";

  std::vector<FaultSite> sites;
  for (size_t index : chosen) sites.push_back(baseline.sites[index]);
  // The descriptions follow `sites` index by index.
  const std::vector<SiteDescription> descriptions = DescribeFaultSites(options.pluginPath, sites);
  if (options.listOnly) {
    for (size_t i = 0; i < sites.size(); ++i) {
      out << "site " << sites[i].method << (MessageNeeded(sites[i].method, descriptions[i]) ? " (told) " : " ")
          << "at " << descriptions[i].where << "\n";
    }
    return 0;
  }

  std::vector<RunReport> runs = RunChildren(
      sites.size(), options.jobs, timeout,
      [&](size_t i, int fd) {
        // Each child is a fresh fork of the parent and fails exactly one site, with the failure
        // the platform could return for that method.
        FailFaultSite(options.pluginPath, sites[i], PlatformFailureFor(sites[i].method));
        PlayAndReport(scene, options.pluginPath, false, fd);
      },
      err);

  size_t findings = 0;
  for (size_t i = 0; i < sites.size(); ++i) {
    // Only when a message is needed is a silent failure counted as a problem.
    const bool needed = MessageNeeded(sites[i].method, descriptions[i]);
    const std::string problems = Problems(runs[i], baseline, needed);
    if (problems.empty()) continue;
    ++findings;
    out << "finding " << sites[i].method << " failing with " << Hex(PlatformFailureFor(sites[i].method)) << " at "
        << descriptions[i].where << ": " << problems << "\n";
  }
  // A site survived when its run showed no problem.
  out << sites.size() << " calls, " << sites.size() - findings << " survived, " << findings << " findings\n";
  return findings ? 4 : 0;
}

}  // namespace simhost
