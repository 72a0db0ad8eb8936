// CWorkFolder: the product's work folder below the temporary folder and the
// files the installer keeps in it, named from the product configuration.
//
//   work folder          tempFolder() + softwareName + "/"
//   setup file           work folder + getSetupFileName()
//   task file            setup file + ".xml"   (the download's resume record)
//   purpose record       setup file + ".for"   (version and MD5 values it is for)
//   digest record        setup file + ".db"    (version "###" MD5, after a check)
//   address-test files   work folder + "temp" + the candidate's position,
//                        and the same + ".xml" (one pair per candidate, as
//                        the candidates are tried at the same time)
//   diagnostic log       work folder + getSetupFileName() + ".log"
//
// The temporary folder is $TMPDIR, else the user's own cache folder
// (special_folders.h), canonical, ending in "/".
// When it cannot be read, every path is empty. When the configuration is not
// loaded, the software name and the setup file name are empty: the work
// folder is the temporary folder itself and there is no setup file (its
// paths are empty, so nothing is deleted or written in its name).
//
// CConfigure refuses names that hold a separator or are "." or "..", so the
// paths stay inside the work folder.
//
// Ownership and threads: the main window owns it beside the configuration,
// which must outlive it. It holds no state of its own and only reads the
// configuration, so any thread may call it once the configuration is loaded.
#pragma once

#include <cstddef>
#include <string>

namespace zk::installer {

class CConfigure;

class CWorkFolder {
public:
  explicit CWorkFolder(const CConfigure& configuration);

  // Builds the work folder path into folder and creates it (mode 0700).
  // True when the folder exists afterwards (also when it existed before) and
  // is private: a folder, not a link, owned by this user, not writable by
  // group or others, in a temporary folder that others cannot write into or
  // that is sticky. False when the temporary folder cannot be read (folder
  // empty), the folder cannot be made, or it is not private. Without a
  // software name the work folder is the temporary folder itself, which only
  // has to exist.
  bool createWorkFolder(std::string& folder) const;

  // For the diagnostic log and the install folder: false when the
  // configuration is not loaded or the temporary folder cannot be read.
  // Otherwise folder = tempFolder() + softwareName (no "/" at the end),
  // softwareName and downloadUrl from the configuration, the folder is
  // created as createWorkFolder does, and the answer is whether it is there
  // and private (so that no log is placed in a folder that is not).
  bool prepareTempFolder(std::string& folder, std::string& softwareName, std::string& downloadUrl) const;

  // The last "/" segment of the configured downloadUrl, cut before its last
  // ".", + softwareVersion + ".exe"; empty when the configuration is not
  // loaded. ".../ProductSetup_en.exe" with 5.0.0.0 gives
  // "ProductSetup_en5.0.0.0.exe".
  std::string getSetupFileName() const;

  // softwareId 105, 301 or 6: the setup program is an Inno Setup installer;
  // otherwise NSIS.
  bool isInnoSetup() const;

  // Deletes the setup file and its task file (missing files are fine),
  // creating the work folder by the way; the digest record stays. Deletes
  // nothing when the temporary folder cannot be read, the work folder is not
  // private (see createWorkFolder) or there is no setup file name.
  void clearAppData() const;

  std::string workFolderPath() const;
  // The work folder as the user may look for it, also when the temporary
  // folder cannot be read: workFolderPath(), else the temporary folder as it
  // is set (not resolved) + softwareName + "/". For telling the user which
  // folder cannot be used.
  std::string workFolderPathAsSet() const;
  std::string setupFilePath() const;
  std::string taskFilePath() const;
  std::string purposeRecordPath() const;
  std::string digestRecordPath() const;
  std::string addressTestFilePath(size_t position) const;
  std::string addressTestTaskFilePath(size_t position) const;
  // Empty when the configuration is not loaded (no log file then).
  std::string diagnosticLogPath() const;

  static bool isInnoSetupId(int softwareId);

  // What the purpose record's name adds to the setup file's.
  static constexpr const char* kPurposeRecordSuffix = ".for";

private:
  // The configuration's softwareName when it is loaded, else empty.
  std::string softwareName() const;
  // Makes temp + name private as createWorkFolder describes (temp itself,
  // which only has to exist, when name is empty).
  static bool makeFolder(const std::string& temp, const std::string& name);

  const CConfigure& configuration_;
};

} // namespace zk::installer
