// The registry store: values and lists under Windows-style key paths,
// case-insensitive names, changes from several processes, damaged files, and
// what else may be found in the place of the store or its lock.
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include "platform/file_system.h"
#include "platform/registry_store.h"
#include "support/odd_files.h"
#include "support/temp_dir.h"
#include "support/test_files.h"

namespace {

using zk::platform::RegistryResult;
using zk::platform::RegistryStore;

constexpr const char* kKey = "SOFTWARE\\GuidGuid13";

TEST(RegistryStore, ValuesAndListsKeepTheirBytesUnderCaseInsensitiveNames) {
  const zk::test::TempDir dir;
  RegistryStore store(dir.file("state/hklm.xml")); // the folder is created on the first write
  std::string value;
  EXPECT_EQ(store.readValue(kKey, "guid", value), RegistryResult::notFound);
  EXPECT_FALSE(store.keyExists(kKey));

  ASSERT_EQ(store.writeValue(kKey, "guid", "6F9619FF-8B86-4011-B42D-00C04FC964FF"), RegistryResult::ok);
  // Key and name differ from the line before in letter case only, so this replaces the value
  // instead of adding a second one; the read in a third spelling must then find "replaced".
  ASSERT_EQ(store.writeValue("software\\guidguid13", "GUID", "replaced"), RegistryResult::ok);
  EXPECT_EQ(store.readValue("Software\\GUIDGUID13", "Guid", value), RegistryResult::ok);
  EXPECT_EQ(value, "replaced");

  // Each part is something XML text can lose: markup characters, a carriage return that a parser
  // turns into a line feed, the control byte 0x01 that XML 1.0 does not allow, and blanks at both
  // ends. The percent sign is there because the store has an escape of its own that begins with
  // one, as the "%4" case of the damaged files shows.
  const std::string awkward = "  lead & <tag> \"q\" 50% \r\n\ttab \x01 \xC3\xA9 trail  ";
  ASSERT_EQ(store.writeValue(kKey, "user_id", awkward), RegistryResult::ok);
  ASSERT_EQ(store.writeValue(kKey, "spaces", "   "), RegistryResult::ok); // a parser drops such a text
  // The empty entry and the single space are entries like the others: five go in and five must
  // come back in the same order, so an empty one may neither end the list nor be skipped.
  const std::vector<std::string> renames = {"\\??\\/srv/Apps/old.dll", "", " ", "\\??\\/srv/a b", "!\\??\\/srv/new"};
  const char* const sessionKey = "SYSTEM\\CurrentControlSet\\Control\\Session Manager";
  ASSERT_EQ(store.writeMultiString(sessionKey, "PendingFileRenameOperations", renames), RegistryResult::ok);

  // A second object on the same file sees the same.
  const RegistryStore again(store.filePath());
  EXPECT_EQ(again.readValue(kKey, "USER_ID", value), RegistryResult::ok);
  EXPECT_EQ(value, awkward);
  EXPECT_EQ(again.readValue(kKey, "spaces", value), RegistryResult::ok);
  EXPECT_EQ(value, "   ");
  std::vector<std::string> list;
  EXPECT_EQ(
      again.readMultiString("system\\currentcontrolset\\control\\session manager", "pendingfilerenameoperations", list),
      RegistryResult::ok);
  EXPECT_EQ(list, renames);
  // A value of the other kind is told apart from a missing one, in both directions: reading a list
  // as a text and a text as a list gives wrongType, not notFound.
  EXPECT_EQ(again.readValue(sessionKey, "PendingFileRenameOperations", value), RegistryResult::wrongType);
  EXPECT_EQ(again.readMultiString(kKey, "guid", list), RegistryResult::wrongType);
  EXPECT_EQ(again.readValue(kKey, "missing", value), RegistryResult::notFound);
}

TEST(RegistryStore, DeletingValuesAndKeys) {
  const zk::test::TempDir dir;
  RegistryStore store(dir.file("hklm.xml"));
  const std::string uninstall = "SOFTWARE\\Microsoft\\Windows\\CurrentVersion\\Uninstall\\Zendrik Lumivo";
  ASSERT_EQ(store.writeValue(uninstall, "RequestTooMuchTimes", "2"), RegistryResult::ok);
  ASSERT_EQ(store.writeValue(uninstall + "\\Sub", "x", "1"), RegistryResult::ok);
  // This key begins with the same characters but is a sibling, not a child. Deleting by a bare
  // prefix would take it along; only a backslash after the name marks a key below.
  ASSERT_EQ(store.writeValue(uninstall + " Helper", "y", "1"), RegistryResult::ok);

  EXPECT_EQ(store.deleteValue(uninstall, "requesttoomuchtimes"), RegistryResult::ok);
  EXPECT_EQ(store.deleteValue(uninstall, "RequestTooMuchTimes"), RegistryResult::notFound);
  EXPECT_TRUE(store.keyExists(uninstall)) << "a key without values stays";

  EXPECT_EQ(store.deleteKey(uninstall), RegistryResult::ok);
  EXPECT_FALSE(store.keyExists(uninstall));
  EXPECT_FALSE(store.keyExists(uninstall + "\\Sub")) << "keys below go with it";
  EXPECT_TRUE(store.keyExists(uninstall + " Helper")) << "a key that only starts alike stays";
  EXPECT_EQ(store.deleteKey(uninstall), RegistryResult::notFound);
}

TEST(RegistryStore, WritersInTwoProcessesLoseNoValue) {
  const zk::test::TempDir dir;
  const std::string path = dir.file("hklm.xml");
  constexpr int kValuesPerWriter = 40;
  pid_t writers[2];
  for (int writer = 0; writer < 2; ++writer) {
    writers[writer] = ::fork();
    ASSERT_GE(writers[writer], 0);
    // The child reports through its exit status, since expectations that fail in it would not
    // reach the parent's test result. It leaves by _exit so that it neither goes on with the
    // parent's part of the test nor runs the destructors and exit handlers copied by the fork.
    if (writers[writer] == 0) {
      RegistryStore store(path);
      int failures = 0;
      for (int i = 0; i < kValuesPerWriter; ++i) {
        // The names run from "w0-0" to "w1-39", 80 in all and none shared, so a name missing at
        // the end means that one writer saved over the other's change. The value repeats the name,
        // which also shows up a mix-up between entries.
        const std::string name = "w" + std::to_string(writer) + "-" + std::to_string(i);
        if (store.writeValue(kKey, name, name) != RegistryResult::ok) ++failures;
      }
      ::_exit(failures == 0 ? 0 : 1);
    }
  }
  // Both writers must have ended before the store is read, or values still to be written would
  // look lost.
  for (const pid_t writer : writers) {
    int status = 0;
    ASSERT_EQ(::waitpid(writer, &status, 0), writer);
    EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0);
  }
  const RegistryStore store(path);
  for (int writer = 0; writer < 2; ++writer) {
    for (int i = 0; i < kValuesPerWriter; ++i) {
      const std::string name = "w" + std::to_string(writer) + "-" + std::to_string(i);
      std::string value;
      EXPECT_EQ(store.readValue(kKey, name, value), RegistryResult::ok) << name;
      EXPECT_EQ(value, name);
    }
  }
}

TEST(RegistryStore, DamagedFileIsReportedThenKeptAsideAndReplaced) {
  // In order: no XML at all, a document cut off in the middle, a foreign root element, a key
  // without a path, an unknown value type, and a percent escape with one digit too few. The last
  // two hold only the key "K", yet reading another key must give corrupt and not notFound: one bad
  // entry condemns the whole file.
  const char* const damaged[] = {
      "this is not xml",
      "<?xml version=\"1.0\"?><registry><key path=\"SOFTWARE\\GuidGuid13\"><value name=\"guid\" type=\"sz\">A",
      "<other/>",
      "<registry><key><value name=\"a\" type=\"sz\">1</value></key></registry>",
      "<registry><key path=\"K\"><value name=\"a\" type=\"dword\">1</value></key></registry>",
      "<registry><key path=\"K\"><value name=\"a\" type=\"sz\">%4</value></key></registry>",
  };
  for (const char* content : damaged) {
    const zk::test::TempDir dir;
    const std::string path = dir.file("hklm.xml");
    ASSERT_TRUE(zk::platform::writeFileAtomically(path, content));
    RegistryStore store(path);
    std::string value;
    EXPECT_EQ(store.readValue(kKey, "guid", value), RegistryResult::corrupt) << content;
    // keyExists has only yes or no to answer with, so a damaged store looks like one without the
    // key; readValue is the call that tells the two apart.
    EXPECT_FALSE(store.keyExists(kKey));

    EXPECT_EQ(store.writeValue(kKey, "guid", "new"), RegistryResult::ok) << content;
    EXPECT_EQ(store.readValue(kKey, "guid", value), RegistryResult::ok);
    EXPECT_EQ(value, "new");
    // The old content is kept byte for byte beside the new store, under the store's name with
    // ".corrupt" added.
    EXPECT_EQ(zk::test::readFile(path + ".corrupt"), content);
  }
}

// A pipe, a link or a folder in the place of the store reads as a damaged
// store; in the place of the lock it is not used. Either way the next change
// keeps it aside, puts a regular file of its own there, and never reads,
// creates or changes the file a link names.
TEST(RegistryStore, OddFilesInPlaceOfTheStoreOrItsLockAreKeptAsideNotFollowed) {
  for (const bool atLock : {false, true}) {
    for (const zk::test::OddFile& odd : zk::test::oddFiles()) {
      SCOPED_TRACE(std::string(odd.name) + (atLock ? " at the lock" : " at the store"));
      const zk::test::TempDir dir;
      const zk::test::TempDir elsewhere;
      const std::string path = dir.file("hklm.xml");
      const std::string placed = atLock ? path + ".lock" : path;
      // A valid store elsewhere: a read through a link at the store would
      // find its value; for the lock the file must not even come to be.
      const std::string target = elsewhere.file(atLock ? "victim.lock" : "victim.xml");
      if (!atLock) {
        ASSERT_EQ(RegistryStore(target).writeValue(kKey, "guid", "elsewhere"), RegistryResult::ok);
      }
      const std::string targetBefore = zk::test::readFile(target);
      odd.place(placed, target);

      RegistryStore store(path);
      std::string value;
      // With the odd file at the lock there is no store yet, so the read finds nothing but is not
      // disturbed by the lock's state. With the odd file at the store, the read must refuse it
      // even if it is a link to a valid store.
      EXPECT_EQ(store.readValue(kKey, "guid", value), atLock ? RegistryResult::notFound : RegistryResult::corrupt);
      EXPECT_FALSE(store.keyExists(kKey));

      EXPECT_EQ(store.writeValue(kKey, "guid", "new"), RegistryResult::ok);
      EXPECT_EQ(store.readValue(kKey, "guid", value), RegistryResult::ok);
      EXPECT_EQ(value, "new");
      EXPECT_EQ(zk::test::fileTypeAt(placed), S_IFREG);
      // The odd file itself was moved, with its type unchanged: a link is still a link under the
      // new name, not a copy of what it names.
      EXPECT_EQ(zk::test::fileTypeAt(placed + ".corrupt"), odd.type);
      if (atLock) {
        // Type 0 means that nothing exists there, so opening the lock did not create the file
        // through the link.
        EXPECT_EQ(zk::test::fileTypeAt(target), 0);
      } else {
        EXPECT_EQ(zk::test::readFile(target), targetBefore);
      }
    }
  }
}

TEST(RegistryStore, AFileBeyondTheSizeLimitIsDamagedAndNoChangeGrowsAStoreBeyondIt) {
  // The limit is 1,048,576 bytes and is itself still allowed.
  constexpr size_t kLimit = 1024 * 1024;
  const zk::test::TempDir dir;
  const std::string path = dir.file("hklm.xml");
  RegistryStore store(path);
  // Valid stores, padded with white space after the root element.
  const std::string document = "<registry><key path=\"K\"><value name=\"a\" type=\"sz\">1</value></key></registry>";
  std::string value;
  // The padding fills the document up to 1,048,577 bytes here and to 1,048,576 two lines below.
  // White space after the root is legal XML, so the size is the only difference between corrupt
  // and ok.
  ASSERT_TRUE(zk::platform::writeFileAtomically(path, document + std::string(kLimit + 1 - document.size(), ' ')));
  EXPECT_EQ(store.readValue("K", "a", value), RegistryResult::corrupt) << "one byte beyond the limit";
  ASSERT_TRUE(zk::platform::writeFileAtomically(path, document + std::string(kLimit - document.size(), ' ')));
  EXPECT_EQ(store.readValue("K", "a", value), RegistryResult::ok) << "exactly the limit";
  EXPECT_EQ(value, "1");

  // The new value alone is as long as the limit, so with any markup around it the store would be
  // too large. The write has to be refused before the file is touched, because a store saved
  // beyond the limit would read as damaged from then on.
  EXPECT_EQ(store.writeValue("K", "b", std::string(kLimit, 'b')), RegistryResult::failed);
  EXPECT_EQ(store.readValue("K", "a", value), RegistryResult::ok) << "the store is as it was";
  EXPECT_EQ(store.readValue("K", "b", value), RegistryResult::notFound);
}

} // namespace
