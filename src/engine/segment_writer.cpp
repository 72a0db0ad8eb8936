#include "engine/segment_writer.h"

#include <algorithm>
#include <easylogging++.h>
#include <mutex>

#include "engine/http_header_text.h"
#include "platform/clock.h"

namespace zk::engine {

void SegmentWriter::begin(SegmentRun* run, TargetFile* file, zk::platform::Mutex* writeLock, DownloadAnswers* answers) {
  run_ = run;
  answers_ = answers;
  keeper_ = false;
  task_ = run->current();
  logTask_ = task_;
  file_ = file;
  writeLock_ = writeLock;
  startAnswer(0);
  batch_.clear();
  batch_.reserve(kBatchBytes);
  written_ = 0;
  covered_ = false;
  cutSeen_ = 0;
  part_ = run->part();
}

void SegmentWriter::startAnswer(int status) {
  status_ = status;
  range_.reset();
  contentLength_ = 0;
  encoding_.clear();
  chunked_ = false;
  etag_.clear();
  lastModified_.clear();
  htmlPage_ = false;
  bodyOffset_ = -1;
  answerEnd_ = 0;
  rejected_ = false;
  retryAfter_.clear();
  refusedBecause_.clear();
}

void SegmentWriter::end() {
  if (keeper_) {
    const size_t gathered = batch_.size();
    if (!writeStreamBatch()) {
      LOG(INFO) << " Whole-file stream: Write Error at " << batchStart_ << " Receive:" << gathered;
    }
    answers_->stream.release();
    keeper_ = false;
    return;
  }
  const size_t gathered = batch_.size();
  const int64_t writtenBefore = written_;
  if (!writeBatch()) {
    LOG(INFO) << " Thread: " << task_->TaskId << " Write Error. Task id：" << task_->TaskId
              << " Download to:" << task_->downloadedPos() << " Receive:" << gathered
              << " Write:" << written_ - writtenBefore << " Task EndPos:" << task_->endPos();
  }
}

void SegmentWriter::onHeaderLine(std::string_view line) {
  if (line.substr(0, 5) == "HTTP/") {
    // A new answer begins (after an interim one, for example): nothing an
    // earlier answer said applies to it.
    startAnswer(http::statusCode(line));
    return;
  }
  if (const auto value = http::headerValue(line, "Content-Range")) {
    range_ = http::parseContentRange(*value);
  } else if (http::headerValue(line, "Content-Length")) {
    contentLength_ = http::announcedSize(line);
  } else if (const auto coding = http::headerValue(line, "Content-Encoding")) {
    if (http::namesEncoding(*coding)) encoding_ = *coding;
  } else if (const auto transfer = http::headerValue(line, "Transfer-Encoding")) {
    if (http::namesEncoding(*transfer)) encoding_ = *transfer;
    chunked_ = chunked_ || http::namesChunked(*transfer);
  } else if (const auto etag = http::headerValue(line, "ETag")) {
    etag_ = *etag;
  } else if (const auto modified = http::headerValue(line, "Last-Modified")) {
    lastModified_ = *modified;
  } else if (const auto type = http::headerValue(line, "Content-Type")) {
    htmlPage_ = type->rfind("text/html", 0) == 0;
  } else if (const auto wait = http::headerValue(line, "Retry-After")) {
    retryAfter_ = *wait;
  }
}

std::string SegmentWriter::unusableBecause() {
  // A coded body (gzip, say) holds other bytes than the file, even where
  // its length and range look right.
  if (!encoding_.empty()) return "coded as " + encoding_;
  const int64_t planned = task_->contentLength;
  if (status_ == 206) {
    if (!range_) return "status 206 without a readable Content-Range";
    if (range_->total == 0) return "status 206 of a content of unknown size";
    if (range_->total != planned) {
      if (answers_ != nullptr) answers_->signals.otherSize(range_->total);
      return "announces a size of " + std::to_string(range_->total) + ", not " + std::to_string(planned);
    }
    bodyOffset_ = range_->first;
    answerEnd_ = range_->last + 1;
    return {};
  }
  if (status_ == 200) {
    // Without a length nothing tells the file from an error page sent in
    // its place.
    if (chunked_ || contentLength_ == 0) return "status 200 of unknown length";
    if (contentLength_ != planned) {
      // An HTML page of its own length is a mirror's error page, not the file.
      if (answers_ != nullptr && !htmlPage_) answers_->signals.otherSize(contentLength_);
      return "announces a size of " + std::to_string(contentLength_) + ", not " + std::to_string(planned);
    }
    bodyOffset_ = 0;
    answerEnd_ = contentLength_;
    return refusedForTheDownload();
  }
  return "status " + std::to_string(status_);
}

std::string SegmentWriter::refusedForTheDownload() {
  if (answers_ == nullptr) return {};
  // If-Range asked for a range of this version: all of the file comes for
  // another one. A server without ranges sends all of it for any request,
  // naming the version asked for.
  const std::string& ours = answers_->validator;
  if (!ours.empty()) {
    const std::string& theirs = ours.front() == '"' ? etag_ : lastModified_;
    if (theirs != ours) {
      answers_->signals.otherVersion(theirs);
      return "another version of the file (" + (theirs.empty() ? std::string("none named") : theirs) + ", not " + ours +
             ")";
    }
  }
  WholeFileStream& stream = answers_->stream;
  if (stream.refuseRanges()) {
    LOG(INFO) << " The server answers a ranged request with the whole file: it sends no ranges";
  }
  if (!stream.claim()) return "the whole file, whose stream another answer carries";
  keeper_ = true;
  return {};
}

size_t SegmentWriter::onBodyChunk(const char* data, size_t size) {
  if (rejected_ || (task_ == nullptr && !keeper_)) return 0;
  if (bodyOffset_ < 0) {
    if (const std::string reason = unusableBecause(); !reason.empty()) {
      rejected_ = true;
      // An error status says enough by itself.
      if (status_ == 200 || status_ == 206) refusedBecause_ = reason;
      LOG(INFO) << " Unusable answer for task " << task_->TaskId << ": " << reason;
      return 0;
    }
  }
  const size_t taken = keeper_ ? writeStreamChunk(data, size) : writeChunk(data, size);
  if (covered_) {
    LOG(INFO) << " Task " << logTask_->TaskId << ": another request brings the rest of this answer; it stops";
  } else if (taken != size && !keeper_) {
    LOG(INFO) << " Thread: " << logTask_->TaskId << " Write Error. Task id：" << logTask_->TaskId
              << " Download to:" << logTask_->downloadedPos() << " Receive:" << size << " Write:" << taken
              << " Task EndPos:" << logTask_->endPos();
  }
  return taken;
}

size_t SegmentWriter::writeChunk(const char* data, size_t size) {
  // Bytes beyond what the answer said it carries belong to no known offset.
  size = static_cast<size_t>(
      std::min<int64_t>(static_cast<int64_t>(size), std::max<int64_t>(answerEnd_ - bodyOffset_, 0)));
  size_t taken = 0;
  // Past the run's end (its last task, or the rest was taken over) nothing
  // more is taken, which ends the transfer.
  while (taken < size && task_ != nullptr) {
    const int64_t limit = partLimit();
    if (task_->partNext(part_) >= limit) {
      // Another request fetching the same rest brought all of it first:
      // what this one gathered is in the file already.
      batch_.clear();
      if (!finishTask(true)) return 0;
      continue;
    }
    // The next byte the part lacks follows the gathered ones; without any,
    // it is the part's position in the file, which another request fetching
    // the same rest may have moved on meanwhile.
    const int64_t position =
        batch_.empty() ? task_->partNext(part_) : batchStart_ + static_cast<int64_t>(batch_.size());
    if (bodyOffset_ > position) {
      // Writing here would leave the bytes in between unwritten.
      rejected_ = true;
      LOG(INFO) << " Answer for task " << task_->TaskId << " starts at " << bodyOffset_ << ", beyond " << position;
      break;
    }
    // Bytes before the position are already in the file or gathered.
    const auto skip =
        static_cast<size_t>(std::min<int64_t>(position - bodyOffset_, static_cast<int64_t>(size - taken)));
    bodyOffset_ += static_cast<int64_t>(skip);
    taken += skip;
    if (taken == size) break;

    const int64_t room = limit - position;
    const auto wanted =
        static_cast<size_t>(std::min<int64_t>(static_cast<int64_t>(size - taken), std::max<int64_t>(room, 0)));
    if (wanted > 0) {
      const uint32_t now = zk::platform::clock().tickCount();
      if (batch_.empty()) {
        batchSince_ = now;
        batchStart_ = position;
      }
      batch_.insert(batch_.end(), data + taken, data + taken + wanted);
      bodyOffset_ += static_cast<int64_t>(wanted);
      taken += wanted;
      if (static_cast<int64_t>(wanted) < room) {
        if ((batch_.size() >= kBatchBytes || now - batchSince_ >= kBatchMs) && !writeBatch()) return 0;
        continue;
      }
    }
    // The part is complete: the next bytes belong to the next task.
    if (!finishTask(false)) return 0;
  }
  return taken;
}

int64_t SegmentWriter::partLimit() {
  if (part_ == DownloadTask::Part::second && task_->cut.load() == 0) {
    // The parts have joined: this writer goes on with what is left of the
    // task, which may be cut again. The control thread learns it from the
    // run only after the writer has taken it.
    part_ = DownloadTask::Part::first;
    run_->joined();
  }
  const int64_t limit = task_->partEnd(part_);
  // Once cut, the first part ends at the cut even after the second has
  // joined it: the rest is another request's.
  if (limit != task_->end) cutSeen_ = limit;
  return cutSeen_ != 0 ? cutSeen_ : limit;
}

size_t SegmentWriter::writeStreamChunk(const char* data, size_t size) {
  size = static_cast<size_t>(
      std::min<int64_t>(static_cast<int64_t>(size), std::max<int64_t>(answerEnd_ - bodyOffset_, 0)));
  size_t taken = 0;
  while (taken < size) {
    // The first offset the file lacks: after the gathered bytes, else the
    // stream's reach (an earlier stream may have got further).
    const int64_t next = batch_.empty() ? answers_->stream.reach() : batchStart_ + static_cast<int64_t>(batch_.size());
    if (bodyOffset_ < next) {
      const auto skip = static_cast<size_t>(std::min<int64_t>(next - bodyOffset_, static_cast<int64_t>(size - taken)));
      bodyOffset_ += static_cast<int64_t>(skip);
      taken += skip;
      continue;
    }
    if (bodyOffset_ > next) {
      rejected_ = true;
      LOG(INFO) << " Whole-file stream starts at " << bodyOffset_ << ", beyond " << next;
      break;
    }
    const uint32_t now = zk::platform::clock().tickCount();
    if (batch_.empty()) {
      batchStart_ = bodyOffset_;
      batchSince_ = now;
    }
    const size_t wanted = std::min(size - taken, kBatchBytes - batch_.size());
    batch_.insert(batch_.end(), data + taken, data + taken + wanted);
    bodyOffset_ += static_cast<int64_t>(wanted);
    taken += wanted;
    const bool due = batch_.size() >= kBatchBytes || now - batchSince_ >= kBatchMs || bodyOffset_ == answerEnd_;
    if (due && !writeStreamBatch()) return 0;
  }
  return taken;
}

bool SegmentWriter::writeStreamBatch() {
  if (batch_.empty()) return true;
  size_t written = 0;
  {
    const zk::platform::MutexLock lock(*writeLock_);
    written = writeGathered(batchStart_, 0, batch_.size());
  }
  const bool whole = written == batch_.size();
  batch_.clear();
  answers_->stream.reached(batchStart_ + static_cast<int64_t>(written));
  // The tasks of this attempt's run that the stream has passed are written;
  // the control thread moves the others.
  const int64_t reach = answers_->stream.reach();
  while (task_ != nullptr) {
    task_->markWrittenBefore(reach);
    if (!task_->isComplete()) break;
    task_->TaskStatus = TASK_FINISHED;
    task_ = run_->advance();
    if (task_ != nullptr) logTask_ = task_;
  }
  return whole;
}

bool SegmentWriter::finishTask(bool byAnother) {
  if (!writeBatch()) return false;
  if (task_->isComplete()) task_->TaskStatus = TASK_FINISHED;
  // Another request completed the part, or this was the first part of a
  // cut task (the rest is another's): where the run ends here, so does the
  // transfer, though its answer goes on.
  if ((byAnother || partLimit() != task_->end) && run_->unstartedCount() == 0) covered_ = true;
  cutSeen_ = 0;
  task_ = run_->advance();
  if (task_ != nullptr) logTask_ = task_;
  return true;
}

bool SegmentWriter::writeBatch() {
  if (batch_.empty()) return true;
  run_->received(static_cast<int64_t>(batch_.size()), zk::platform::clock().tickCount());
  // One write at a time: parallel writes of large pieces into one file make
  // the file system's inode lock spin, which costs more than they gain. The
  // position moves only after the bytes are in the file, so whoever reads it
  // (the task file's save) never counts a byte that is not there.
  const zk::platform::MutexLock lock(*writeLock_);
  // Another request fetching the same rest may have written the first of
  // these bytes meanwhile: only what the part still lacks is written, so
  // that every byte is written once. The position never moves back, so it
  // lies within or past the gathered bytes. A cut made meanwhile ends the
  // first part within them: what lies past it is the second part's.
  const int64_t next = task_->partNext(part_);
  if (next < batchStart_) {
    // Bytes after a gap cannot be counted; none are written.
    batch_.clear();
    return true;
  }
  const auto size = static_cast<int64_t>(batch_.size());
  const auto done = static_cast<size_t>(std::clamp<int64_t>(next - batchStart_, 0, size));
  const auto upTo =
      static_cast<size_t>(std::clamp<int64_t>(partLimit() - batchStart_, static_cast<int64_t>(done), size));
  const size_t written = writeGathered(next, done, upTo);
  const bool whole = written == upTo - done;
  batch_.clear();
  task_->wrotePart(part_, static_cast<int64_t>(written));
  return whole;
}

size_t SegmentWriter::writeGathered(int64_t offset, size_t from, size_t upTo) {
  const size_t written = file_->writeAt(offset, batch_.data() + from, upTo - from);
  written_ += static_cast<int64_t>(written);
  return written;
}

} // namespace zk::engine
