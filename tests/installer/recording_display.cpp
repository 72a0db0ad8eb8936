/*
 * Turns the calls that report something into lines of text in one list, and takes the place of the
 * analytics sink for its lifetime, so display calls and events keep their common order. Displays
 * that overlap must be destroyed in reverse order, or an outdated sink is put back.
 */
#include "recording_display.h"

#include <sstream>

namespace zk::installertest {

RecordingDisplay::RecordingDisplay() : previousSink_(&report::eventSink()) { report::setEventSink(this); }

RecordingDisplay::~RecordingDisplay() { report::setEventSink(previousSink_); }

void RecordingDisplay::ShowMessageBox(ui::MessageKind kind, const std::string& detail) {
  // Kind 13 without detail gives "box 13", with no trailing space.
  calls.push_back("box " + std::to_string(static_cast<int>(kind)) + (detail.empty() ? "" : " " + detail));
}

void RecordingDisplay::ShowProgress(float percent) {
  // A stream writes 10.0f as "10", where std::to_string would give "10.000000".
  std::ostringstream text;
  text << "progress " << percent;
  calls.push_back(text.str());
}

void RecordingDisplay::ShowDownloadProgress(int64_t done, int64_t total) {
  calls.push_back("download " + std::to_string(done) + "/" + std::to_string(total));
}

void RecordingDisplay::ShowInstallFailed() { calls.push_back("failed page"); }

void RecordingDisplay::StopSlideShow() { calls.push_back("stop slides"); }

void RecordingDisplay::selectMainTab(int tab) { calls.push_back("tab " + std::to_string(tab)); }

std::string RecordingDisplay::GetInstallDir() { return installDir; }

int RecordingDisplay::WriteInstalledLanguage() {
  calls.push_back("language written");
  return 1;
}

std::string RecordingDisplay::controlText(std::string_view) { return {}; }

void RecordingDisplay::installEnded() { calls.push_back("ended"); }

void RecordingDisplay::postEvent(const std::string& category, const std::string& action, const std::string& label) {
  calls.push_back("event " + category + "/" + action + "/" + label);
}

} // namespace zk::installertest
