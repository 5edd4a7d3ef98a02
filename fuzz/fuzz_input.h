#pragma once

#include <QByteArray>
#include <QString>
#include <algorithm>
#include <cstddef>
#include <cstdint>

namespace vellaro::fuzz {

// Cuts a fuzzer's bytes into the pieces a target needs. Short inputs simply run out: every
// taker then returns an empty or zero value, so that any bytes are a valid input.
class FuzzInput {
public:
    FuzzInput(const std::uint8_t* data, std::size_t size)
        : data_(reinterpret_cast<const char*>(data)), size_(size) {}

    std::uint8_t takeByte() { return at_ < size_ ? static_cast<std::uint8_t>(data_[at_++]) : 0; }

    int takeInt() {
        std::uint32_t value = 0;
        for (int i = 0; i < 4; ++i)
            value = (value << 8) | takeByte();
        return static_cast<int>(value);
    }

    // A piece of up to 255 bytes, its length in the byte before it.
    QByteArray takePiece() {
        // The length byte first: in one expression the compiler may read at_ before it moves.
        const std::size_t wanted = takeByte();
        const std::size_t length = std::min<std::size_t>(wanted, size_ - at_);
        const QByteArray piece(data_ + at_, static_cast<qsizetype>(length));
        at_ += length;
        return piece;
    }

    // A piece as text: UTF-8 (with its errors replaced) or, when the flag byte is odd, raw
    // UTF-16, so that lone surrogates and every other code unit can occur as well.
    QString takeText() {
        const bool utf16 = takeByte() & 1;
        const QByteArray piece = takePiece();
        if (!utf16)
            return QString::fromUtf8(piece);
        QString text;
        // Byte by byte: the piece need not be aligned for 16-bit reads.
        for (qsizetype i = 0; i + 1 < piece.size(); i += 2)
            text += QChar(static_cast<char16_t>(static_cast<std::uint8_t>(piece[i]) |
                                                static_cast<std::uint8_t>(piece[i + 1]) << 8));
        return text;
    }

    QByteArray takeRest() {
        const QByteArray rest(data_ + at_, static_cast<qsizetype>(size_ - at_));
        at_ = size_;
        return rest;
    }

private:
    const char* data_;
    std::size_t size_;
    std::size_t at_ = 0;
};

} // namespace vellaro::fuzz
