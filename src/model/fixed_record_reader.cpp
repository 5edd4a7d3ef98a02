/*
 * Hands out fixed-size records from a device one at a time through a block buffer. The pointer
 * from next() is good only until the following call, as fill() may move or overwrite the bytes.
 * Null means no whole record could be had: at the end, after a failed read, or with only part of a
 * record left.
 */
#include "fixed_record_reader.h"

#include <cstring>

namespace vellaro {

namespace {
// Large enough to make reads cheap, small enough not to matter for memory.
constexpr qsizetype BlockBytes = 256 * 1024;
} // namespace

FixedRecordReader::FixedRecordReader(QIODevice& device, int recordSize)
    : device_(device), recordSize_(recordSize) {
    qsizetype bytes = BlockBytes;
    // Small files get a small buffer.
    if (!device.isSequential())
        bytes = std::min<qsizetype>(bytes, device.size() - device.pos());
    // The added record leaves room even for an empty file; for 222-byte records a full block gives
    // 1180 + 1.
    const qsizetype records = std::max<qsizetype>(1, bytes / recordSize + 1);
    buffer_.resize(records * recordSize);
}

const char* FixedRecordReader::next() {
    if (end_ - start_ < recordSize_ && !fill())
        return nullptr;
    const char* record = buffer_.constData() + start_;
    start_ += recordSize_;
    return record;
}

bool FixedRecordReader::fill() {
    const qsizetype kept = end_ - start_;
    if (kept > 0 && start_ > 0)
        std::memmove(buffer_.data(), buffer_.constData() + start_, static_cast<std::size_t>(kept));
    start_ = 0;
    end_ = kept;
    // Less than one record was kept, so there is room to read; a device may deliver a record in
    // pieces.
    while (end_ < recordSize_ && !atEnd_ && !failed_) {
        const qint64 got = device_.read(buffer_.data() + end_, buffer_.size() - end_);
        if (got < 0)
            failed_ = true;
        else if (got == 0)
            atEnd_ = true;
        else
            end_ += got;
    }
    return end_ >= recordSize_;
}

} // namespace vellaro
