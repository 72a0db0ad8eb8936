// The installation on the headless host against real servers on loopback:
// the stand-in services answer the product configuration, nginx (or the
// fault server) serves the setup program, zk-fake-setup is that program.
// The clock runs twenty times faster, so the eight-second address trials and
// the setup program's polls pass quickly.
//
// The window records the message boxes, progress values and page changes the
// installation asks for (the boxes are not shown: several of them would end
// the process), and a recording event sink takes the analytics events.
#pragma once

#include <gtest/gtest.h>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <vector>

#include "installer/configure.h"
#include "installer/install_ui_mainwnd.h"
#include "installer/work_folder.h"
#include "kit/headless_host.h"
#include "kit/skin_package.h"
#include "platform/clock.h"
#include "report/event_sink.h"
#include "support/nginx_server.h"
#include "support/product_configuration.h"
#include "support/scoped_env.h"
#include "support/scoped_seam.h"
#include "support/services_process.h"
#include "support/temp_dir.h"

namespace zk::flowtest {

class RecordingWindow final : public installer::InstallUIMainWnd {
public:
  void ShowMessageBox(ui::MessageKind kind, const std::string& detail) override;
  void ShowProgress(float percent) override;
  void ShowInstallFailed() override;
  void StopSlideShow() override;
  std::vector<int> messageKinds();
  // "box N", "failed page" and "slides stopped" (the first step of the end
  // sequence), in the order the installation asked for them.
  std::vector<std::string> pageSteps();
  // What each box named (empty for most kinds), in the order of the kinds.
  std::vector<std::string> messageDetails();
  std::vector<float> progressValues();

private:
  std::mutex mutex_;
  std::vector<int> kinds_;
  std::vector<std::string> details_;
  std::vector<float> progress_;
  std::vector<std::string> steps_;
};

class RecordingEvents final : public report::EventSink {
public:
  void postEvent(const std::string& category, const std::string& action, const std::string& label) override;
  // "category/action/label" in the order posted.
  std::vector<std::string> all();
  // Only the events whose action is in actions, in order.
  std::vector<std::string> only(const std::vector<std::string>& actions);
  void clear();

private:
  std::mutex mutex_;
  std::vector<std::string> events_;
};

using test::configurationXml;
using test::Product;

class FlowTest : public ::testing::Test {
protected:
  FlowTest();
  ~FlowTest() override;

  // The setup program nginx serves at /lumivo/LumivoSetup.exe and its MD5.
  // The same file is served at /slow/ (16 KB/s per request), /dl.files/, /half/
  // (256 KB/s per request), /full/ (512 KB/s per request) and /head-only/
  // (HEAD answered, GET refused).
  std::string setupUrl(const std::string& location = "/lumivo/") const;
  const std::string& setupMd5() const { return setupMd5_; }
  // A product whose setup program is served by nginx, with its MD5.
  Product servedProduct() const;

  // The service answers product; then the window is made (its start-up
  // loads the configuration).
  void openWindow(const Product& product);
  // The window made over a package whose configuration block is the
  // shipped one with these labels replaced (the service is unreachable),
  // and that carries files as well (package path -> content).
  void openWindowWithPackage(const std::vector<std::pair<std::string, std::string>>& labels,
                             const std::vector<std::pair<std::string, std::string>>& files = {});

  // Runs the installation thread to its end while pumping the window's
  // tasks; its result.
  int runInstallation();

  // The INFO messages of the installer's diagnostic log so far.
  std::string diagnosticLog() const;
  // The arguments the web-page opener was started with, one line each.
  std::string openedPages() const;
  std::string installFolder() const { return dir_.file("programs") + "/Zendrik Lumivo"; }

  test::TempDir dir_;
  test::ServicesProcess services_{dir_};
  std::unique_ptr<test::NginxServer> nginx_;
  RecordingEvents events_;
  kit::HeadlessHost host_;
  std::unique_ptr<kit::SkinPackage> package_;
  std::unique_ptr<RecordingWindow> window_;

private:
  platform::SteadyClock clock_{20};
  std::string setupMd5_;
  // Put back after the window has gone, events first.
  test::ScopedEnv tmpdir_;
  test::ScopedClock clockInstalled_{clock_};
  std::optional<test::ScopedEventSink> eventsInstalled_;
};

} // namespace zk::flowtest
