#include "segment_writer.h"

#include <algorithm>
#include <easylogging++.h>
#include <mutex>

#include "http_header_text.h"
#include "platform/clock.h"

void SegmentWriter::begin(DownloadTask* task, TargetFile* file, std::mutex* writeLock) {
  task_ = task;
  file_ = file;
  writeLock_ = writeLock;
  status_ = 0;
  rangeStart_ = -1;
  announcedSize_ = 0;
  bodyOffset_ = -1;
  rejected_ = false;
  batch_.clear();
  batch_.reserve(kBatchBytes);
}

void SegmentWriter::end() {
  const size_t gathered = batch_.size();
  if (!writeBatch()) {
    LOG(INFO) << " Thread: " << task_->TaskId << " Write Error. Task id：" << task_->TaskId
              << " Download to:" << task_->DownloadedPos.load() << " Receive:" << gathered
              << " Task EndPos:" << task_->EndPos;
  }
}

void SegmentWriter::onHeaderLine(std::string_view line) {
  if (line.substr(0, 5) == "HTTP/") {
    // A new answer begins (after an interim one, for example).
    status_ = zk::http::statusCode(line);
    rangeStart_ = -1;
    announcedSize_ = 0;
    return;
  }
  if (const auto value = zk::http::headerValue(line, "Content-Range")) {
    rangeStart_ = zk::http::contentRangeStart(*value).value_or(-1);
    announcedSize_ = zk::http::announcedSize(line);
  } else if (status_ == 200 && zk::http::headerValue(line, "Content-Length")) {
    // The whole content: its length is the size of the file.
    announcedSize_ = zk::http::announcedSize(line);
  }
}

size_t SegmentWriter::onBodyChunk(const char* data, size_t size) {
  if (rejected_) return 0;
  if (bodyOffset_ < 0) {
    if (announcedSize_ > 0 && task_->contentLength > 0 && announcedSize_ != task_->contentLength) {
      // Another size is other content (republished, or a server whose
      // answers disagree): its bytes would not fit the planned file.
      rejected_ = true;
      LOG(INFO) << " Answer for task " << task_->TaskId << " announces a size of " << announcedSize_ << ", not "
                << task_->contentLength;
      return 0;
    }
    if (status_ == 206 && rangeStart_ >= 0) {
      bodyOffset_ = rangeStart_;
    } else if (status_ == 200) {
      bodyOffset_ = 0;
    } else {
      rejected_ = true;
      LOG(INFO) << " Unusable answer for task " << task_->TaskId << ": status " << status_;
      return 0;
    }
  }
  const size_t taken = writeChunk(data, size);
  if (taken != size) {
    LOG(INFO) << " Thread: " << task_->TaskId << " Write Error. Task id：" << task_->TaskId
              << " Download to:" << task_->DownloadedPos.load() << " Receive:" << size
              << " Write:" << taken << " Task EndPos:" << task_->EndPos;
  }
  return taken;
}

size_t SegmentWriter::writeChunk(const char* data, size_t size) {
  // Only this worker moves its task's position, so it can be read without
  // the lock. The next byte of the segment follows the gathered ones.
  const int64_t position = task_->DownloadedPos.load() + static_cast<int64_t>(batch_.size());
  if (bodyOffset_ > position) {
    // Writing here would leave the bytes in between unwritten.
    rejected_ = true;
    LOG(INFO) << " Answer for task " << task_->TaskId << " starts at " << bodyOffset_
              << ", beyond " << position;
    return 0;
  }
  // Bytes before the position are already in the file or gathered.
  const auto skip = static_cast<size_t>(std::min<int64_t>(position - bodyOffset_, static_cast<int64_t>(size)));
  bodyOffset_ += static_cast<int64_t>(skip);
  if (skip == size) return size;

  const int64_t room = task_->isComplete() ? 0 : task_->lastByte() - position + 1;
  const auto wanted = static_cast<size_t>(std::min<int64_t>(static_cast<int64_t>(size - skip), std::max<int64_t>(room, 0)));
  if (wanted == 0) return skip;
  const uint32_t now = zk::platform::clock().tickCount();
  if (batch_.empty()) batchSince_ = now;
  batch_.insert(batch_.end(), data + skip, data + skip + wanted);
  bodyOffset_ += static_cast<int64_t>(wanted);

  const bool segmentDone = static_cast<int64_t>(wanted) == room;
  if (segmentDone || batch_.size() >= kBatchBytes || now - batchSince_ >= kBatchMs) {
    if (!writeBatch()) return 0;
  }
  return skip + wanted;
}

bool SegmentWriter::writeBatch() {
  if (batch_.empty()) return true;
  // One write at a time: parallel writes of large pieces into one file make
  // the file system's inode lock spin, which costs more than they gain. The
  // position moves only after the bytes are in the file, so whoever reads it
  // (the task file's save) never counts a byte that is not there.
  std::lock_guard lock(*writeLock_);
  const int64_t position = task_->DownloadedPos.load();
  const size_t written = file_->writeAt(position, batch_.data(), batch_.size());
  const bool whole = written == batch_.size();
  batch_.clear();
  const int64_t reached = position + static_cast<int64_t>(written);
  if (!task_->lastSegment && reached == task_->EndPos + 1) {
    task_->DownloadedPos = task_->EndPos;
    task_->endByteWritten = true;
  } else {
    task_->DownloadedPos = reached;
  }
  return whole;
}
