// GLib's default context run by the real main-loop turn: sources of every kind run on the
// loop's thread, a source added from another thread ends a wait that has no time-out, GLib's
// timeouts bound the wait, and an idle GLib never wakes the loop.
#include "src/loop/glib_main_context.h"

#include <glib-unix.h>
#include <glib.h>
#include <gtest/gtest.h>
#include <unistd.h>

#include <chrono>
#include <condition_variable>
#include <functional>
#include <mutex>
#include <optional>
#include <string>
#include <thread>
#include <vector>

#include "src/loop/event_loop.h"
#include "src/loop/main_loop.h"

namespace ferrowind {
namespace {

using namespace std::chrono_literals;

// Long enough for a loaded machine; only a fault (a wait nobody ends) ever reaches it.
constexpr auto hangLimit = 10s;

// A thread playing the host's main thread: it opens GLib's context and turns mainLoopTurn
// with no engine task pending, waiting on a condition variable where the host waits in
// GLFW. The wake operation stands in for wakeMainLoop and is counted.
class GLibLoop {
 public:
  GLibLoop() {
    thread_ = std::thread([this] { run(); });
    std::unique_lock lock(mu_);
    cv_.wait(lock, [this] { return started_; });
  }
  ~GLibLoop() {
    {
      std::lock_guard lock(mu_);
      quit_ = true;
      emptyEvent_ = true;
    }
    cv_.notify_all();
    thread_.join();
  }

  std::thread::id threadId() const { return thread_.get_id(); }

  // True once the loop is blocked in a wait without time-out and stays there, unwoken, for a
  // while: nothing, GLib included, has work for it. A wake-up that was already on its way
  // (a loaded machine may deliver it late) is waited out; a loop that keeps turning never
  // rests.
  bool comesToRest() {
    const auto deadline = std::chrono::steady_clock::now() + hangLimit;
    std::unique_lock lock(mu_);
    while (cv_.wait_until(lock, deadline, [this] { return waiting_ && !requested_.back(); })) {
      const int turns = turns_;
      if (!cv_.wait_for(lock, 200ms, [&] { return turns_ != turns; })) return true;
    }
    return false;
  }

  int wakes() {
    std::lock_guard lock(mu_);
    return wakes_;
  }

  // Every time-out the loop has waited with, in order (none: no time-out).
  std::vector<std::optional<double>> requested() {
    std::lock_guard lock(mu_);
    return requested_;
  }

 private:
  void wake() {
    {
      std::lock_guard lock(mu_);
      emptyEvent_ = true;
      ++wakes_;
    }
    cv_.notify_all();
  }

  void run() {
    auto glib = GLibMainContext::Open([this] { wake(); });
    if (!glib) {
      ADD_FAILURE() << glib.error().text();
      std::lock_guard lock(mu_);
      started_ = true;
      cv_.notify_all();
      return;
    }
    auto eventLoop = newEventLoop([this] { wake(); }, [](const FlutterTask&) { return 0; });
    const mainLoopTurn turn(
        *eventLoop,
        [this](std::optional<double> timeout) {
          std::unique_lock lock(mu_);
          requested_.push_back(timeout);
          waiting_ = true;
          cv_.notify_all();
          const auto woken = [this] { return emptyEvent_; };
          if (timeout) {
            cv_.wait_for(lock, std::chrono::duration<double>(*timeout), woken);
          } else {
            cv_.wait(lock, woken);
          }
          emptyEvent_ = false;
          waiting_ = false;
          ++turns_;
          cv_.notify_all();
        },
        {}, nullptr, glib->get());
    {
      std::lock_guard lock(mu_);
      started_ = true;
    }
    cv_.notify_all();
    for (;;) {
      turn.Run();
      std::lock_guard lock(mu_);
      if (quit_) return;
    }
  }

  std::thread thread_;
  std::mutex mu_;  // guards every field below
  std::condition_variable cv_;
  bool started_ = false, quit_ = false, emptyEvent_ = false, waiting_ = false;
  int wakes_ = 0, turns_ = 0;
  std::vector<std::optional<double>> requested_;
};

// Records the threads GLib callbacks run on.
struct Probe {
  std::mutex mu;  // guards threads
  std::condition_variable cv;
  std::vector<std::thread::id> threads;

  void hit() {
    {
      std::lock_guard lock(mu);
      threads.push_back(std::this_thread::get_id());
    }
    cv.notify_all();
  }
  bool waitForHits(size_t n) {
    std::unique_lock lock(mu);
    return cv.wait_for(lock, hangLimit, [&] { return threads.size() >= n; });
  }
};

gboolean hitOnce(gpointer probe) {
  static_cast<Probe*>(probe)->hit();
  return G_SOURCE_REMOVE;
}

TEST(GLibMainContext, IdleGLibNeverWakesTheLoop) {
  GLibLoop loop;
  EXPECT_TRUE(loop.comesToRest());
  EXPECT_EQ(loop.wakes(), 0);
}

TEST(GLibMainContext, SourcesRunOnTheLoopThreadThroughItsTurn) {
  struct Case {
    std::string name;
    std::function<void(Probe&)> add;  // called on the test thread
    int timeoutMs;                    // the GLib timeout the wait must respect; 0: none
  };
  const std::vector<Case> cases = {
      {"idle added from another thread", [](Probe& p) { g_idle_add(hitOnce, &p); }, 0},
      {"timeout added from another thread", [](Probe& p) { g_timeout_add(40, hitOnce, &p); }, 40},
      {"source attached from another thread",
       [](Probe& p) {
         GSource* source = g_idle_source_new();
         g_source_set_callback(source, hitOnce, &p, nullptr);
         g_source_attach(source, nullptr);
         g_source_unref(source);
       },
       0},
      {"call invoked from another thread",
       [](Probe& p) { g_main_context_invoke(nullptr, hitOnce, &p); }, 0},
      // Added on the loop thread itself, which GLib does not wake for: the next wait must
      // see them by itself.
      {"idle added on the loop thread",
       [](Probe& p) {
         g_main_context_invoke(
             nullptr,
             [](gpointer p) {
               g_idle_add(hitOnce, p);
               return gboolean{G_SOURCE_REMOVE};
             },
             &p);
       },
       0},
      {"timeout added on the loop thread",
       [](Probe& p) {
         g_main_context_invoke(
             nullptr,
             [](gpointer p) {
               g_timeout_add(60, hitOnce, p);
               return gboolean{G_SOURCE_REMOVE};
             },
             &p);
       },
       60},
  };
  GLibLoop loop;
  ASSERT_TRUE(loop.comesToRest());
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    Probe probe;
    const size_t waitsBefore = loop.requested().size();
    c.add(probe);
    ASSERT_TRUE(probe.waitForHits(1)) << "the source never ran";
    EXPECT_EQ(probe.threads, std::vector{loop.threadId()});
    if (c.timeoutMs > 0) {
      const auto waits = loop.requested();
      bool bounded = false;
      for (size_t i = waitsBefore; i < waits.size(); ++i) {
        bounded = bounded || (waits[i] && *waits[i] > 0 && *waits[i] <= c.timeoutMs / 1000.0);
      }
      EXPECT_TRUE(bounded) << "no wait ended when the timeout fell due";
    }
    EXPECT_TRUE(loop.comesToRest()) << "the loop keeps turning after the source has run";
  }
}

// A source's own descriptor (as a bus connection has) wakes the loop each time it becomes
// ready, also when the set of descriptors has not changed since the last time.
TEST(GLibMainContext, DescriptorSourceRunsEachTimeItsDescriptorIsReady) {
  struct Pipe {
    int fds[2];
    Probe probe;
  } pipe;
  ASSERT_EQ(::pipe(pipe.fds), 0);
  GLibLoop loop;
  const guint id = g_unix_fd_add(
      pipe.fds[0], G_IO_IN,
      [](gint fd, GIOCondition, gpointer p) {
        char byte;
        EXPECT_EQ(::read(fd, &byte, 1), 1);
        static_cast<Probe*>(p)->hit();
        return gboolean{G_SOURCE_CONTINUE};
      },
      &pipe.probe);
  ASSERT_TRUE(loop.comesToRest());
  for (size_t n = 1; n <= 3; ++n) {
    ASSERT_EQ(::write(pipe.fds[1], "x", 1), 1);
    ASSERT_TRUE(pipe.probe.waitForHits(n)) << "write " << n << " was not seen";
    EXPECT_TRUE(loop.comesToRest());
  }
  EXPECT_EQ(pipe.probe.threads, std::vector(3, loop.threadId()));
  g_source_remove(id);
  ::close(pipe.fds[0]);
  ::close(pipe.fds[1]);
}

// Only one thread can own the context; closing gives it up, so a later run can take it.
TEST(GLibMainContext, OneOwnerAtATime) {
  {
    GLibLoop loop;
    auto second = GLibMainContext::Open([] {});
    ASSERT_FALSE(second.has_value());
    EXPECT_EQ(second.error().text(),
              "cannot acquire GLib's default main context: it is owned by another thread");
  }
  auto again = GLibMainContext::Open([] {});
  EXPECT_TRUE(again.has_value());
}

}  // namespace
}  // namespace ferrowind
