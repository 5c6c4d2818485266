// SHA-256 in lowercase hex, the digest kivpack reports for every embedded byte block.
#pragma once

#include <cstddef>
#include <memory>
#include <string>

struct evp_md_ctx_st;

namespace kiv::kivpack {

std::string Sha256Hex(const unsigned char* data, std::size_t length);

// The same digest over bytes that arrive a piece at a time.
class CSha256
{
public:
    CSha256();
    ~CSha256();
    CSha256(const CSha256&) = delete;
    CSha256& operator=(const CSha256&) = delete;

    void Update(const unsigned char* data, std::size_t length);
    // Lowercase hex; empty when the digest could not be made.
    std::string FinishHex();

private:
    evp_md_ctx_st* m_context;
    bool m_bGood;
};

} // namespace kiv::kivpack
