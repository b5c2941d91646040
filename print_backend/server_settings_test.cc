#include "print_backend/server_settings.h"

#include <grp.h>
#include <gtest/gtest.h>
#include <pwd.h>
#include <sys/stat.h>
#include <unistd.h>

#include <string>

#include "testing/files.h"

namespace print_backend {
namespace {

using printer_testing::TemporaryFolder;
using printer_testing::write_file;

TEST(ServerSettingsTest, TheServersUserIsReadFromItsFilesSettings) {
  TemporaryFolder folder;
  Reason why;
  // As the server reads its files: numbers as they are, directives in any
  // case, a '#' and all after it a comment; the last one given wins;
  // other directives and a User inside another word are not it.
  ASSERT_TRUE(write_file(folder.path("cups-files.conf"),
                         "# User root\nUserFile x\n  User 7\n"
                         "group 9 # the server's\n"
                         "USER\t65534 \r\nSystemGroup lpadmin\nUser #0\n"));
  ServerUser user;
  ASSERT_TRUE(ReadServerUser(folder.path(), user, why)) << why.view();
  EXPECT_EQ(user.uid, 65534u);
  EXPECT_EQ(user.gid, 9u);

  ASSERT_TRUE(write_file(folder.path("cups-files.conf"), "User 0\n"));
  EXPECT_FALSE(ReadServerUser(folder.path(), user, why));
  EXPECT_EQ(why.view(), "the server's user is root");

  ASSERT_TRUE(
      write_file(folder.path("cups-files.conf"), "User no-such-user-here\n"));
  EXPECT_FALSE(ReadServerUser(folder.path(), user, why));
  EXPECT_EQ(why.view(), "the server's user 'no-such-user-here' is none here");

  // Without the file, lp and lp, where there are such.
  if (getpwnam("lp") != nullptr && getgrnam("lp") != nullptr) {
    ServerUser lp;
    ASSERT_TRUE(ReadServerUser(folder.path("none"), lp, why));
    EXPECT_EQ(lp.uid, getpwnam("lp")->pw_uid);
    EXPECT_EQ(lp.gid, getgrnam("lp")->gr_gid);
  }
}

TEST(ServerSettingsTest, ThePrintersBackendRunsAsTheServerWouldRunIt) {
  TemporaryFolder folder;
  ASSERT_EQ(mkdir(folder.path("backend").c_str(), 0755), 0);
  ASSERT_TRUE(write_file(folder.path("backend/open"), "#!/bin/sh\n"));
  ASSERT_TRUE(write_file(folder.path("backend/closed"), "#!/bin/sh\n"));
  ASSERT_TRUE(write_file(folder.path("backend/plain"), "data\n"));
  ASSERT_TRUE(write_file(folder.path("backend/shared"), "#!/bin/sh\n"));
  chmod(folder.path("backend/open").c_str(), 0755);
  chmod(folder.path("backend/closed").c_str(), 0700);
  chmod(folder.path("backend/plain").c_str(), 0644);
  chmod(folder.path("backend/shared").c_str(), 0775);
  bool ours = geteuid() == 0;  // root's files, where we are root
  // Root's alone by its mode, but another's file.
  ASSERT_TRUE(write_file(folder.path("backend/foreign"), "#!/bin/sh\n"));
  chmod(folder.path("backend/foreign").c_str(), 0700);
  if (ours) {
    ASSERT_EQ(chown(folder.path("backend/foreign").c_str(), 65534, 0), 0);
  }
  struct Case {
    const char* scheme;
    bool as_root;  // the backends' run as root
    BackendFound found;
    bool runs_as_root;
  } cases[] = {
      {"open", true, BackendFound::kFound, false},
      {"closed", true, ours ? BackendFound::kFound : BackendFound::kUnsafe,
       true},
      {"open", false, BackendFound::kFound, false},
      // Root's alone, which we cannot run as root; our own we can.
      {"closed", false, ours ? BackendFound::kNeedsRoot : BackendFound::kFound,
       false},
      {"shared", true, BackendFound::kUnsafe, false},
      {"foreign", true, BackendFound::kUnsafe, false},
      // Not root: run as we are, whatever the file.
      {"foreign", false, BackendFound::kFound, false},
      {"plain", false, BackendFound::kMissing, false},
      {"none", false, BackendFound::kMissing, false},
  };
  for (const Case& c : cases) {
    BackendFile backend;
    Reason why;
    BackendFound found =
        FindPrinterBackend(folder.path(), c.scheme, c.as_root, backend, why);
    EXPECT_EQ(found, c.found) << c.scheme << " " << why.view();
    EXPECT_EQ(std::string(backend.path.view()),
              folder.path(std::string("backend/") + c.scheme));
    if (found == BackendFound::kFound)
      EXPECT_EQ(backend.as_root, c.runs_as_root) << c.scheme;
    else
      EXPECT_FALSE(why.empty()) << c.scheme;
  }
}

}  // namespace
}  // namespace print_backend
