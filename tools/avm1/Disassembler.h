// Readable listings of AVM1 code and of the movies that carry it.
#pragma once

#include <cstddef>
#include <string>

namespace kiv::avm1 {

// One action per line: mnemonic and operands, branch targets as labels L1, L2, ... in address
// order, constant pool entries, function headers with the registers they fill, and nested bodies
// indented in braces. `data` is a block of action records closed by the end byte, as in a
// DoAction tag. Labels stand two columns left of `indent`. On failure `text` keeps what was
// listed before the fault.
bool DisassembleActions(const unsigned char* data, std::size_t length, std::string& text,
                        std::string& error, const std::string& indent = "  ");

// The header, every tag (the timelines of sprites too) and the actions of DoAction and
// DoInitAction tags.
bool DisassembleMovie(const unsigned char* data, std::size_t length, std::string& text,
                      std::string& error);

} // namespace kiv::avm1
