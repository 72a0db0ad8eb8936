// Signatures of downloaded files: the text of a signature file, the key
// files, the check of a file against a signature, the signature fetched
// beside a download from real nginx, and zk-fetch --sig-key. Keys and
// signatures are made by zk-sign and by the openssl command line, so that
// what the maker's own openssl makes is accepted too.
#include <filesystem>
#include <fstream>
#include <gtest/gtest.h>
#include <openssl/evp.h>

#include "engine/signature_check.h"
#include "engine/signature_text.h"
#include "engine/signing_keys.h"
#include "support/child_process.h"
#include "support/fault_server.h"
#include "support/nginx_server.h"
#include "support/temp_dir.h"
#include "support/test_files.h"

namespace zk::engine {
namespace {

using zk::test::readFile;

// A signature made of the bytes 0, 1, 2, ... 63, as text.
std::string countingSignatureText() {
  // Every byte differs from the others, so a lost or swapped byte changes the text.
  SignatureBytes bytes;
  for (size_t i = 0; i < bytes.size(); ++i) bytes[i] = static_cast<unsigned char>(i);
  return signatureText(bytes);
}

// 64 bytes are 21 groups of three and one byte left over, so base64 gives 22 * 4 = 88 characters,
// the last two "==". The line end makes 89.
TEST(SignatureText, OnlyOneLineOfBase64ForExactly64BytesIsASignature) {
  const std::string text = countingSignatureText();
  ASSERT_EQ(text.size(), 89u);
  ASSERT_EQ(text.back(), '\n');
  const std::string line = text.substr(0, 88);

  // Several rejected rows have a single thing wrong. The "not base64" row has the right length and
  // padding but characters outside the alphabet, and "padding inside" keeps the 88 characters.
  // Blanks around the line are accepted, but only as long as the whole text stays within the
  // limit.
  const struct {
    const char* name;
    std::string text;
    bool accepted;
  } cases[] = {
      {"as written", text, true},
      {"no line end", line, true},
      {"blanks and CR LF", "  \t" + line + " \r\n", true},
      {"empty", "", false},
      {"only a line end", "\n", false},
      {"truncated", line.substr(0, 60), false},
      {"one character short", line.substr(1), false},
      {"not base64", std::string(86, '!') + "==", false},
      {"65 bytes", line.substr(0, 86) + "AAA=", false},
      {"padding inside", line.substr(0, 40) + "=" + line.substr(41), false},
      {"two lines", line.substr(0, 44) + "\n" + line.substr(44) + "\n", false},
      {"two line ends", line + "\n\n", false},
      {"blanks past the limit", line + std::string(kSignatureTextLimit, ' '), false},
      {"a megabyte", std::string(1 << 20, 'A'), false},
  };
  for (const auto& c : cases) {
    const auto parsed = parseSignatureText(c.text);
    EXPECT_EQ(parsed.has_value(), c.accepted) << c.name;
    // Encoding the parsed bytes again must give the plain text, which shows that blanks and line
    // ends around the signature do not reach its bytes.
    if (parsed) {
      EXPECT_EQ(signatureText(*parsed), text) << c.name;
    }
  }
}

// Keys and signatures made by the tools a maker uses.
class SignedFiles : public ::testing::Test {
protected:
  // zk-sign keygen; the private key's path (the public one is name.pub.pem).
  std::string makeKey(const std::string& name) {
    // keygen refuses to replace an existing key, so each name can be used once per test. The check
    // is an EXPECT because gtest's ASSERT macros cannot be used in a function that returns a
    // value.
    const std::string key = dir_.file(name + ".pem");
    EXPECT_EQ(zk::test::runProgram({ZK_SIGN_PATH, "keygen", key, publicKey(name)}, dir_.file("keygen.txt")), 0)
        << readFile(dir_.file("keygen.txt"));
    return key;
  }
  std::string publicKey(const std::string& name) const { return dir_.file(name + ".pub.pem"); }

  // zk-sign sign: FILE.sig beside file; its content.
  std::string sign(const std::string& key, const std::string& file) {
    // Signing the same file again replaces its .sig. The content is therefore returned at once,
    // and a caller can hold signatures by several keys for one file.
    EXPECT_EQ(zk::test::runProgram({ZK_SIGN_PATH, "sign", key, file}, dir_.file("sign.txt")), 0)
        << readFile(dir_.file("sign.txt"));
    return readFile(file + ".sig");
  }

  // The result is the script's exit code. For a pipeline that is the code of its last command, so
  // a failure further left has to be noticed by its output.
  static int shell(const std::string& script) { return zk::test::runProgram({"sh", "-c", script}); }

  // For PEM text that must load. Text without a key would fail the expectation here, so tests that
  // want an empty set build SigningKeys directly.
  static SigningKeys keysOf(const std::string& pem) {
    SigningKeys keys;
    EXPECT_EQ(keys.parse(pem), SigningKeys::Load::ok);
    return keys;
  }

  std::string writeFile(const std::string& name, const std::string& content) const {
    const std::string path = dir_.file(name);
    // The stream is a temporary, so it is flushed and closed at the end of this statement and the
    // file is complete when its path is returned. An existing file is replaced.
    std::ofstream(path, std::ios::binary) << content;
    return path;
  }

  // gtest builds a new fixture for each test, so keys and files never carry over from one test to
  // the next.
  zk::test::TempDir dir_;
};

TEST_F(SignedFiles, KeyFilesGiveEveryPublicKeyOrNothing) {
  makeKey("a");
  makeKey("b");
  const std::string first = readFile(publicKey("a"));
  const std::string second = readFile(publicKey("b"));
  const std::string privateKey = readFile(dir_.file("a.pem"));
  // A well-formed public key of another algorithm, to tell notEd25519 apart from damaged.
  ASSERT_EQ(shell("openssl genpkey -algorithm EC -pkeyopt ec_paramgen_curve:P-256 2>/dev/null | "
                  "openssl pkey -pubout -out '" +
                  dir_.file("ec.pub.pem") + "'"),
            0);
  const std::string ecKey = readFile(dir_.file("ec.pub.pem"));
  // The base64 body starts after the BEGIN line. Its fourth character belongs to the fixed header
  // in front of the key's own bytes. Changing it breaks the structure, while a change in the key
  // bytes could still load as a different key. The condition makes sure the character really
  // changes.
  const size_t bodyAt = first.find('\n') + 1;
  std::string damaged = first;
  damaged[bodyAt + 3] = damaged[bodyAt + 3] == 'Q' ? 'R' : 'Q';

  // One bad block spoils the whole text: a good key followed by a private or an EC key leaves no
  // keys, not one. Text outside the PEM blocks is ignored.
  const struct {
    const char* name;
    std::string pem;
    SigningKeys::Load load;
    size_t keys;
  } cases[] = {
      {"one key", first, SigningKeys::Load::ok, 1},
      {"two keys with text around them", "keys of the maker\n" + first + "\nthe next one\n" + second + "\nend",
       SigningKeys::Load::ok, 2},
      {"no key", "nothing here\n", SigningKeys::Load::noKey, 0},
      {"empty", "", SigningKeys::Load::noKey, 0},
      {"a damaged key", damaged, SigningKeys::Load::damaged, 0},
      {"cut off", first.substr(0, first.size() - 10), SigningKeys::Load::damaged, 0},
      {"a private key", privateKey, SigningKeys::Load::damaged, 0},
      {"a private key after a public one", first + privateKey, SigningKeys::Load::damaged, 0},
      {"an EC key", ecKey, SigningKeys::Load::notEd25519, 0},
      {"an EC key after an Ed25519 key", first + ecKey, SigningKeys::Load::notEd25519, 0},
  };
  for (const auto& c : cases) {
    SigningKeys keys;
    EXPECT_EQ(keys.parse(c.pem), c.load) << c.name;
    EXPECT_EQ(keys.size(), c.keys) << c.name;
  }

  // From a file: bounded, and never through a link.
  SigningKeys keys;
  // The same object is loaded again on purpose: it holds a key after this line, and the failed
  // load that follows must leave it empty instead of keeping the old key.
  EXPECT_EQ(keys.loadFile(publicKey("a")), SigningKeys::Load::ok);
  EXPECT_EQ(keys.loadFile(dir_.file("missing.pem")), SigningKeys::Load::unreadable);
  EXPECT_TRUE(keys.empty());
  // The link leads to a key file that has just loaded, so only the link itself can be the reason
  // for the refusal.
  std::filesystem::create_symlink(publicKey("a"), dir_.file("link.pem"));
  EXPECT_EQ(keys.loadFile(dir_.file("link.pem")), SigningKeys::Load::unreadable);
  // The key in front is good. The newlines alone push the file over the limit.
  const std::string padded = writeFile("padded.pem", first + std::string(SigningKeys::kFileLimit, '\n'));
  EXPECT_EQ(keys.loadFile(padded), SigningKeys::Load::unreadable);
}

// The maker may sign with the openssl command line instead of zk-sign; both
// make the same signature (Ed25519 is deterministic), and each tool accepts
// the other's.
TEST_F(SignedFiles, TheOpensslLineAndZkSignMakeTheSameSignature) {
  const std::string key = dir_.file("maker.pem");
  const std::string pub = dir_.file("maker.pub.pem");
  ASSERT_EQ(shell("openssl genpkey -algorithm ed25519 -out '" + key + "' && openssl pkey -in '" + key +
                  "' -pubout -out '" + pub + "'"),
            0);
  const std::string file = dir_.file("setup.exe");
  zk::test::writeRandomFile(file, 3 << 20, 5);
  // What gets signed is the 32-byte SHA-256 digest of the file, not the file itself. The digest
  // stays on disk for the verification further down, and -w0 leaves the base64 text without a line
  // end.
  ASSERT_EQ(shell("cd '" + dir_.path() + "' && openssl dgst -sha256 -binary setup.exe >digest && " +
                  "openssl pkeyutl -sign -rawin -inkey maker.pem -in digest | base64 -w0 >openssl.sig"),
            0);
  const std::string opensslText = readFile(dir_.file("openssl.sig"));
  // base64 turns empty input into empty output and still succeeds, so a failed openssl in the
  // pipeline shows only here.
  ASSERT_FALSE(opensslText.empty());

  const SigningKeys keys = keysOf(readFile(pub));
  EXPECT_EQ(verifyFileSignature(keys, file, opensslText), SignatureVerdict::verified);

  // This also writes setup.exe.sig, which the openssl verification and zk-sign verify below both
  // read, so it has to come before them.
  const std::string ownText = sign(key, file);
  const auto own = parseSignatureText(ownText);
  const auto theirs = parseSignatureText(opensslText);
  // The bytes are compared instead of the texts, since the two differ in their line end.
  ASSERT_TRUE(own && theirs);
  EXPECT_EQ(*own, *theirs);
  EXPECT_EQ(shell("cd '" + dir_.path() + "' && base64 -d setup.exe.sig >own.bin && " +
                  "openssl pkeyutl -verify -rawin -pubin -inkey maker.pub.pem -in digest -sigfile own.bin >/dev/null"),
            0);
  EXPECT_EQ(zk::test::runProgram({ZK_SIGN_PATH, "verify", pub, file}), 0);
}

TEST_F(SignedFiles, AFileIsAcceptedOnlyWithASignatureOfItsContentByAKnownKey) {
  const std::string maker = makeKey("maker");
  const std::string stranger = makeKey("stranger");
  const std::string file = writeFile("setup.exe", zk::test::randomBytes(200000, 9));
  const std::string signature = sign(maker, file);
  const std::string foreign = sign(stranger, file);
  const std::string makerKey = readFile(publicKey("maker"));
  const std::string strangerKey = readFile(publicKey("stranger"));
  const std::string changed = writeFile("changed.exe", readFile(file) + "x");

  // The last column is the position, counted from 1, of the key that verified the file, and 0 for
  // every other verdict. With the stranger's key first and the maker's second, the maker's
  // signature gives 2.
  const struct {
    const char* name;
    std::string keys; // PEM; empty: no key
    std::string path;
    std::string signature;
    SignatureVerdict verdict;
    size_t key = 0;
  } cases[] = {
      {"the maker's", makerKey, file, signature, SignatureVerdict::verified, 1},
      {"by the second key", strangerKey + makerKey, file, signature, SignatureVerdict::verified, 2},
      {"by another key", makerKey, file, foreign, SignatureVerdict::wrong},
      {"of another content", makerKey, changed, signature, SignatureVerdict::wrong},
      {"not a signature", makerKey, file, countingSignatureText(), SignatureVerdict::wrong},
      {"empty", makerKey, file, "", SignatureVerdict::unreadable},
      {"truncated", makerKey, file, signature.substr(0, 40), SignatureVerdict::unreadable},
      {"no file", makerKey, dir_.file("missing.exe"), signature, SignatureVerdict::fileUnreadable},
      {"no key", "", file, signature, SignatureVerdict::noKey},
  };
  for (const auto& c : cases) {
    const SigningKeys keys = c.keys.empty() ? SigningKeys() : keysOf(c.keys);
    // Starts at a value no row expects, so a failed check that left the variable untouched would
    // be noticed: it must be set to 0.
    size_t key = 99;
    EXPECT_EQ(verifyFileSignature(keys, c.path, c.signature, &key), c.verdict) << c.name;
    EXPECT_EQ(key, c.key) << c.name;
  }

  // zk-sign verify says the same with its exit code.
  const struct {
    const char* name;
    std::string pub;
    std::string sig; // written as FILE.sig; empty: none
    int code;
  } tool[] = {
      {"signed", publicKey("maker"), signature, 0},
      {"by another key", publicKey("maker"), foreign, 1},
      {"no signature file", publicKey("maker"), "", 1},
      {"a private key for a public one", maker, signature, 2},
  };
  for (const auto& c : tool) {
    // Removes the signature of the row before, or the row without one would be checked against it.
    // Removing a file that is not there is no error.
    std::filesystem::remove(file + ".sig");
    if (!c.sig.empty()) writeFile("setup.exe.sig", c.sig);
    EXPECT_EQ(zk::test::runProgram({ZK_SIGN_PATH, "verify", c.pub, file}), c.code) << c.name;
  }
  // A key pair is never overwritten.
  EXPECT_EQ(zk::test::runProgram({ZK_SIGN_PATH, "keygen", maker, dir_.file("new.pub.pem")}), 2);
  EXPECT_EQ(readFile(publicKey("maker")), makerKey);
  // Exactly mode 0600: the owner may read and write the private key, nobody else may do anything
  // with it.
  EXPECT_EQ(std::filesystem::status(maker).permissions() & std::filesystem::perms::all,
            std::filesystem::perms::owner_read | std::filesystem::perms::owner_write);
}

// The signature comes from beside the download, from the same server.
class DownloadSignature : public SignedFiles {
protected:
  // The directory comes first because writing a file does not create its folder. The served file
  // and the downloaded one are separate copies with equal content, so a signature made for the
  // first must verify the second.
  DownloadSignature() {
    std::filesystem::create_directories(dir_.file("www"));
    key_ = makeKey("maker");
    keys_ = keysOf(readFile(publicKey("maker")));
    served_ = writeFile("www/setup.exe", zk::test::randomBytes(300000, 2));
    downloaded_ = writeFile("setup.exe", readFile(served_));
  }

  std::string key_;
  SigningKeys keys_;
  std::string served_;
  std::string downloaded_;
};

TEST_F(DownloadSignature, IsFetchedBesideTheFileAndMustVerify) {
  zk::test::NginxServer nginx(dir_.file("www"));
  const std::string url = nginx.url("/setup.exe");
  const std::string signature = sign(key_, served_);

  // Signing other.exe while the table is built leaves its .sig outside www, so the server never
  // offers it. A missing signature has a verdict of its own, apart from one that is there but
  // cannot be parsed.
  const struct {
    const char* name;
    std::string sig; // what the server has as setup.exe.sig; empty: nothing
    SignatureVerdict verdict;
  } cases[] = {
      {"signed", signature, SignatureVerdict::verified},
      {"none on the server", "", SignatureVerdict::missing},
      {"a megabyte", std::string(1 << 20, 'A'), SignatureVerdict::unreadable},
      {"not base64", std::string(86, '*') + "==", SignatureVerdict::unreadable},
      {"another file's", sign(key_, writeFile("other.exe", "other")), SignatureVerdict::wrong},
  };
  for (const auto& c : cases) {
    std::filesystem::remove(served_ + ".sig");
    if (!c.sig.empty()) writeFile("www/setup.exe.sig", c.sig);
    EXPECT_EQ(checkDownloadSignature(keys_, downloaded_, url), c.verdict) << c.name;
  }
}

// An answer far larger than any signature is given up after its first
// piece: the server holds the rest back for good, so reading on would end
// only in the transfer's time-out, which counts as no signature at all.
TEST_F(DownloadSignature, AnOversizedSignatureIsNotReadWhole) {
  // The 64 KiB sent before the stall must be more than the engine accepts for a signature.
  // Otherwise it would wait for bytes that do not come, and the verdict would not be unreadable.
  zk::test::FaultPlan plan;
  plan.stallAfterBytes = 64 * 1024;
  plan.stallMs = 0;
  zk::test::FaultServer server(std::string(1 << 20, 'A'), plan);
  EXPECT_EQ(checkDownloadSignature(keys_, downloaded_, server.url("/setup.exe")), SignatureVerdict::unreadable);
}

TEST_F(DownloadSignature, ZkFetchChecksTheSignatureWithSigKey) {
  zk::test::NginxServer nginx(dir_.file("www"));
  const std::string url = nginx.url("/setup.exe");
  const std::string other = makeKey("other");
  // A block without its END line, so the key file exists and can be read but does not parse.
  writeFile("broken.pem", "-----BEGIN PUBLIC KEY-----\nAAAA\n");

  // Exit code 8 stands for a signature that is absent or does not verify, 64 for a key file that
  // cannot be used. In the last row the signature itself is good, so the key file alone decides.
  const struct {
    const char* name;
    std::string signer; // empty: no signature on the server
    std::string keyFile;
    int code;
  } cases[] = {
      {"signed", key_, publicKey("maker"), 0},
      {"by another key", other, publicKey("maker"), 8},
      {"no signature", "", publicKey("maker"), 8},
      {"an unusable key file", key_, dir_.file("broken.pem"), 64},
  };
  for (const auto& c : cases) {
    std::filesystem::remove(served_ + ".sig");
    if (!c.signer.empty()) sign(c.signer, served_);
    // Each row has its own target, so a file fetched by an earlier row cannot be taken for this
    // one's. The blanks in the names do no harm, as the arguments are passed as a list.
    const std::string target = dir_.file(std::string("fetched-") + c.name);
    const std::string output = target + ".out";
    EXPECT_EQ(zk::test::runProgram({ZK_FETCH_PATH, url, target, "--sig-key", c.keyFile}, output), c.code)
        << c.name << "\n"
        << readFile(output);
    // A key file that cannot be used stops the run before it downloads.
    EXPECT_EQ(zk::test::fileSize(target) == -1, c.code == 64) << c.name;
  }
}

} // namespace

} // namespace zk::engine
