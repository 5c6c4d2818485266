// The stand-in's digest of a large stream, shared with the tests that check it: FNV-1a over
// 64-bit little-endian words in four interleaved lanes, the last partial word byte by byte, the
// lanes folded together. It runs as the bytes arrive at a few bytes per cycle, so the stand-in
// keeps no copy of a large body and adds little to the time it takes to take one.
#pragma once

#include <cstddef>
#include <cstdint>
#include <cstring>

class CStandinDigest
{
public:
    void Add(const unsigned char* p, std::size_t n)
    {
        while (n > 0 && m_pending > 0) {
            m_word[m_pending++] = *p++;
            --n;
            if (m_pending == 8) {
                m_pending = 0;
                Word(m_word);
            }
        }
        if (m_pending > 0) {
            return;
        }
        for (; n >= 8 && m_words % 4 != 0; p += 8, n -= 8) {
            Word(p);
        }
        // The lanes in registers: four independent multiplications in flight.
        std::uint64_t a = m_lanes[0];
        std::uint64_t b = m_lanes[1];
        std::uint64_t c = m_lanes[2];
        std::uint64_t d = m_lanes[3];
        for (; n >= 32; p += 32, n -= 32, m_words += 4) {
            a = (a ^ Load(p)) * kPrime;
            b = (b ^ Load(p + 8)) * kPrime;
            c = (c ^ Load(p + 16)) * kPrime;
            d = (d ^ Load(p + 24)) * kPrime;
        }
        m_lanes[0] = a;
        m_lanes[1] = b;
        m_lanes[2] = c;
        m_lanes[3] = d;
        for (; n >= 8; p += 8, n -= 8) {
            Word(p);
        }
        std::memcpy(m_word, p, n);
        m_pending = n;
    }

    std::uint64_t Value() const
    {
        std::uint64_t tail = kBasis;
        for (std::size_t i = 0; i < m_pending; ++i) {
            tail = (tail ^ m_word[i]) * kPrime;
        }
        std::uint64_t value = kBasis;
        for (const std::uint64_t lane : m_lanes) {
            value = (value ^ lane) * kPrime;
        }
        return (value ^ tail) * kPrime;
    }

private:
    static constexpr std::uint64_t kBasis = 14695981039346656037ULL;
    static constexpr std::uint64_t kPrime = 1099511628211ULL;

    static std::uint64_t Load(const unsigned char* p)
    {
        std::uint64_t w = 0;
        for (int i = 7; i >= 0; --i) {
            w = (w << 8) | p[i];
        }
        return w;
    }

    void Word(const unsigned char* p)
    {
        std::uint64_t& lane = m_lanes[m_words++ % 4];
        lane = (lane ^ Load(p)) * kPrime;
    }

    std::uint64_t m_lanes[4] = {kBasis, kBasis, kBasis, kBasis};
    std::uint64_t m_words = 0;
    unsigned char m_word[8] = {};
    std::size_t m_pending = 0;
};
