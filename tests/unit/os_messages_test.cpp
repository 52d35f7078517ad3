// Message lines reach standard output whole.
#include <gtest/gtest.h>

#include <atomic>
#include <csignal>
#include <cstdio>
#include <fcntl.h>
#include <pthread.h>
#include <string>
#include <sys/ioctl.h>
#include <thread>
#include <unistd.h>

#include "os/messages.h"

namespace {

std::atomic<bool> interrupted{false};
std::atomic<bool> returned{false};

void NoteInterrupt(int) { interrupted = true; }

}  // namespace

// A write into a full pipe that a signal interrupts returns the part it had
// written. Standard output is a pipe of the smallest size here, and the
// reader stays away until the signal has cut the message's first write
// short: the rest must follow, so that the reader gets the whole line.
TEST(PrintMessage, GoesOnAfterAShortWrite) {
  int fds[2];
  ASSERT_EQ(pipe(fds), 0);
  fcntl(fds[1], F_SETPIPE_SZ, 4096);
  const int capacity = fcntl(fds[1], F_GETPIPE_SZ);
  ASSERT_GT(capacity, 0);
  const std::string text(size_t(capacity) * 4, 'x');

  // No SA_RESTART: an interrupted write returns what it wrote.
  struct sigaction act = {}, old = {};
  act.sa_handler = NoteInterrupt;
  sigemptyset(&act.sa_mask);
  ASSERT_EQ(sigaction(SIGUSR2, &act, &old), 0);
  interrupted = false;
  returned = false;

  const pthread_t writer = pthread_self();
  std::string got;
  std::thread reader([&] {
    int queued = 0;
    while (!returned && ioctl(fds[0], FIONREAD, &queued) == 0 && queued < capacity) usleep(1000);
    // The pipe is full and the writer waits inside its write: interrupt it,
    // and read only once its handler has run, that is once the write has
    // returned.
    if (!returned) {
      pthread_kill(writer, SIGUSR2);
      while (!interrupted) usleep(1000);
    }
    char buffer[4096];
    ssize_t n;
    while ((n = read(fds[0], buffer, sizeof buffer)) > 0) got.append(buffer, size_t(n));
  });

  std::fflush(stdout);
  const int saved = dup(STDOUT_FILENO);
  dup2(fds[1], STDOUT_FILENO);
  close(fds[1]);
  const int32_t uci = UciMode;
  UciMode = 0;
  PrintMessage("%s", text.c_str());
  returned = true;
  UciMode = uci;
  // The reader sees the end of the pipe once standard output is back.
  dup2(saved, STDOUT_FILENO);
  close(saved);
  reader.join();
  close(fds[0]);
  sigaction(SIGUSR2, &old, nullptr);

  EXPECT_TRUE(interrupted);
  EXPECT_EQ(got.size(), text.size() + 1);
  EXPECT_TRUE(got == text + "\n");
}
