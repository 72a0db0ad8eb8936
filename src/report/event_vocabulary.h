// The analytics events the installer sends: the two categories and every
// action, in one place. Which part posts which event, and with what label, is
// listed beside each action.
#pragma once

namespace zk::report::events {

// The two categories are distinct; each action belongs to the one noted.
inline constexpr const char* kInfo = "DownloaderInfo";
inline constexpr const char* kInfo00 = "DownloaderInfo00";

inline constexpr const char* kLaunchDownloader = "launchDownloader001"; // 00: sender, after identification
inline constexpr const char* kCountry = "Country";                      // 00: country name or "Unknown--<id>"
inline constexpr const char* kLanguageSetting = "LanguageSetting";      // 00: "ChangeLanguageTo<Language>"
inline constexpr const char* kClickInstall = "ClickInstall001";         // 00
inline constexpr const char* kClickBrowse = "ClickBrowse";              // Info
inline constexpr const char* kDownloadPath = "DownloadPath";            // 00
inline constexpr const char* kDisagreeTerms = "DisagreeTermsService";   // 00
inline constexpr const char* kAgreeProxy = "AgreeProxy";                // Info
inline constexpr const char* kDownloadSetting = "DownloadSetting";      // 00
inline constexpr const char* kClickHide = "ClickHide";                  // Info
inline constexpr const char* kStart = "Start001";                       // 00
inline constexpr const char* kCloseInstallComplete = "CloseInstallCompleteWindow"; // Info
inline constexpr const char* kCloseDownloadWindow = "CloseDownloadWindow";         // Info
inline constexpr const char* kProcessNeedRestart = "ProcessNeedRestartSign";       // 00
inline constexpr const char* kBeginDownload = "BeginDownload001";                  // Info
inline constexpr const char* kUrlUsed = "UrlUsed";                     // Info: "1" for the first address, ...
inline constexpr const char* kNoDownloadSpeed = "NoDownloadSpeed";     // 00
inline constexpr const char* kDownloadRate = "DownloadRate";           // 00: "%.1f MB/s"
inline constexpr const char* kTotalRequestTimes = "TotalRequestTimes"; // Info: decimal count
inline constexpr const char* kDownloadRateMin = "DownloadRateMin";     // 00: "%.1f MB/s"
inline constexpr const char* kDownloadRateMax = "DownloadRateMax";     // 00: "%.1f MB/s"
inline constexpr const char* kDownloadTime = "DownloadTime";           // 00: minutes, "%.1f"
// 00: "-1".."-8" (the download and check failures), "Unknown" (the work
// folder) or "SetupRunning" (an earlier run's setup program); the installer's
// install_outcome.cpp lists which failure sends which.
inline constexpr const char* kDownloaderFailed = "DownloaderFailed";
inline constexpr const char* kDownloadSuccess = "DownloadSuccess001";     // 00
inline constexpr const char* kBeginInstall = "BeginInstall001";           // Info
inline constexpr const char* kInstallFailed = "InstallFailed";            // Info: empty, or "exit N"/"signal N"
inline constexpr const char* kInstallFinish = "InstallFinish001";         // 00
inline constexpr const char* kInstallProgramTime = "InstalllProgramTime"; // 00: minutes, "%.1f" (three l, as sent)

} // namespace zk::report::events
