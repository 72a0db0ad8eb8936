// Helpers of the tests of the language machinery and the message box:
// packages made from the embedded package with some files replaced, an
// environment variable set for one test, and an owner window that records
// the messages it receives.
#pragma once

#include <map>
#include <string>
#include <vector>

#include "kit/skin_package.h"
#include "kit/window_impl_base.h"
#include "support/temp_dir.h"

namespace zk::uitest {

// The keys of a language file's "message_page" group, in the order the
// shipped files have them.
const std::vector<std::string>& messagePageKeys();

// Every file of the embedded skin package, by its stored name.
std::map<std::string, std::string> embeddedFiles();

// A ZIP package of the given files, kept in a temporary folder.
class PackageOf {
public:
  explicit PackageOf(const std::map<std::string, std::string>& files);
  const kit::SkinPackage& package() const { return package_; }

private:
  test::TempDir dir_;
  kit::SkinPackage package_;
};

// A window of any layout that records the ids of the messages it receives.
class RecordingOwner : public kit::WindowImplBase {
public:
  std::string windowClassName() const override { return "TEST_OWNER_Frame"; }
  std::string skinFile() const override { return "MessageBox.xml"; }
  bool handleMessage(const kit::WindowMessage& message) override {
    messages.push_back(message.id);
    return true;
  }
  std::vector<uint32_t> messages;
};

} // namespace zk::uitest
