// Whether a setup program downloaded by an earlier run may be used again.
// After a check the digest record names the version and the MD5 of the file
// ("<version>###<md5>"); a complete download (setup file and task file) is
// kept only when that record names the configured version and one of the
// configured MD5 values. The record itself is always deleted: the next check
// writes it anew.
//
// A download that never reached its check (cut off by a closed window, a
// crash or a restart) has no digest record; it is kept, to resume, when its
// purpose record (download_purpose.h) names the configured version and one
// of the configured MD5 values and its task file is usable: a regular file
// that the engine's task file reader reads as a plan of at least one segment,
// each with the setup file as its target. The engine checks it against the
// server again when it loads it.
//
// Whatever is not kept goes: the setup file, its task file and its purpose
// record. So does every other download in the work folder that has a purpose
// record (one of a version no longer configured), so that it does not lie
// there for ever.
#pragma once

namespace zk::installer {

class CConfigure;
class CWorkFolder;

// True when the earlier download was kept.
bool reviewEarlierDownload(const CWorkFolder& workFolder, const CConfigure& configuration);

} // namespace zk::installer
