// An InstallDisplay for the installation's parts without a window: it
// records every call, and the analytics events when installed as the event
// sink, in one list, so that a test sees their order. GetInstallDir answers
// the folder the test sets; controlText answers nothing.
//
// Threads: one (the tests drive the parts on their own thread).
#pragma once

#include <string>
#include <vector>

#include "installer/install_display.h"
#include "report/event_sink.h"

namespace zk::installertest {

class RecordingDisplay final : public installer::InstallDisplay, public report::EventSink {
public:
  // Installs itself as the event sink until it is destroyed, then puts the
  // sink before it back.
  RecordingDisplay();
  ~RecordingDisplay() override;

  void ShowMessageBox(ui::MessageKind kind, const std::string& detail) override;
  void ShowProgress(float percent) override;
  void ShowDownloadProgress(int64_t done, int64_t total) override;
  void ShowInstallFailed() override;
  void StopSlideShow() override;
  void selectMainTab(int tab) override;
  std::string GetInstallDir() override;
  int WriteInstalledLanguage() override;
  std::string controlText(std::string_view name) override;
  void installEnded() override;
  void postEvent(const std::string& category, const std::string& action, const std::string& label) override;

  // "box 13 detail", "progress 10", "event category/action/label", ... in
  // the order called.
  std::vector<std::string> calls;
  std::string installDir;

private:
  report::EventSink* previousSink_;
};

} // namespace zk::installertest
