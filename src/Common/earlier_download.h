// Whether a setup program downloaded by an earlier run may be used again.
// After a successful check the digest record names the version and the MD5
// of the file ("<version>###<md5>"); the earlier download (setup file and
// task file) is kept only when that record names the configured version and
// one of the configured MD5 values. The record itself is always deleted: the
// next check writes it anew.
#pragma once

class CConfigure;
class CWorkFolder;

namespace zk::installer {

// True when the earlier download was kept.
bool reviewEarlierDownload(const CWorkFolder& workFolder, const CConfigure& configuration);

} // namespace zk::installer
