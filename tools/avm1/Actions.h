// AVM1 action codes and record layouts shared by the assembler and the disassembler.
#pragma once

#include <cstdint>

namespace kiv::avm1 {

// How the bytes after an action's length field are laid out.
enum class OperandKind {
    None,
    Frame,        // UI16 frame
    UrlAndTarget, // STRING url, STRING target
    FrameAndSkip, // UI16 frame, UI8 actions to skip
    Name,         // STRING
    UrlMethod,    // UI8 method and load flags
    PlayAndBias,  // UI8 flags [, UI16 scene bias]
    Skip,         // UI8 actions to skip
    Values,       // typed push values
    Register,     // UI8 register
    Pool,         // UI16 count, STRING[count]
    Branch,       // SI16 offset from the next action
    Block,        // UI16 size of the block that follows
    TryBlocks,    // flags, three block sizes, catch variable or register
    Function,     // name, parameter names, UI16 body size
    Function2,    // name, registers, flags, register-bound parameters, UI16 body size
};

enum class ActionCode : std::uint8_t {
#define KIV_AVM1_ACTION(Name, Code, Version, Operands) Name = (Code),
#include "avm1/Actions.def"
};

struct ActionInfo
{
    ActionCode code;
    const char* name;
    int version; // the first SWF version that has it
    OperandKind operands;
};

// The action with that code, nullptr for a code no player up to SWF 8 knows.
const ActionInfo* FindAction(std::uint8_t code);
const ActionInfo& InfoOf(ActionCode code);

// Records from this code on carry a UI16 length, even when it is zero.
inline constexpr std::uint8_t kFirstCodeWithLength = 0x80;
inline constexpr std::uint8_t kEndOfActions = 0x00;

enum class PushType : std::uint8_t {
    String = 0,
    Float = 1,
    Null = 2,
    Undefined = 3,
    Register = 4,
    Boolean = 5,
    Double = 6,
    Integer = 7,
    Constant8 = 8,
    Constant16 = 9,
};
// Types after Float arrived with SWF 5.
inline constexpr int kFirstVersionWithTypedPush = 5;

// GetURL2: players read the method from the low bits and the two flags from the top ones.
enum class UrlMethod : std::uint8_t { None = 0, Get = 1, Post = 2 };
inline constexpr std::uint8_t kUrlMethodMask = 0x03;
inline constexpr std::uint8_t kUrlLoadTarget = 0x40;
inline constexpr std::uint8_t kUrlLoadVariables = 0x80;

// GotoFrame2
inline constexpr std::uint8_t kGotoPlay = 0x01;
inline constexpr std::uint8_t kGotoSceneBias = 0x02;

// Try
inline constexpr std::uint8_t kTryHasCatch = 0x01;
inline constexpr std::uint8_t kTryHasFinally = 0x02;
inline constexpr std::uint8_t kTryCatchInRegister = 0x04;

// DefineFunction2 flags as the UI16 stored little-endian.
inline constexpr std::uint16_t kPreloadThis = 0x0001;
inline constexpr std::uint16_t kSuppressThis = 0x0002;
inline constexpr std::uint16_t kPreloadArguments = 0x0004;
inline constexpr std::uint16_t kSuppressArguments = 0x0008;
inline constexpr std::uint16_t kPreloadSuper = 0x0010;
inline constexpr std::uint16_t kSuppressSuper = 0x0020;
inline constexpr std::uint16_t kPreloadRoot = 0x0040;
inline constexpr std::uint16_t kPreloadParent = 0x0080;
inline constexpr std::uint16_t kPreloadGlobal = 0x0100;
inline constexpr std::uint16_t kFunction2Flags = 0x01FF;

struct FunctionFlagName
{
    std::uint16_t flag;
    const char* name;
};

inline constexpr FunctionFlagName kFunction2FlagNames[] = {
    {kPreloadThis, "preloadThis"},           {kSuppressThis, "suppressThis"},
    {kPreloadArguments, "preloadArguments"}, {kSuppressArguments, "suppressArguments"},
    {kPreloadSuper, "preloadSuper"},         {kSuppressSuper, "suppressSuper"},
    {kPreloadRoot, "preloadRoot"},           {kPreloadParent, "preloadParent"},
    {kPreloadGlobal, "preloadGlobal"},
};

// Preloaded values take registers from 1 up, in this order, skipping those not asked for.
inline constexpr FunctionFlagName kPreloadOrder[] = {
    {kPreloadThis, "this"},  {kPreloadArguments, "arguments"}, {kPreloadSuper, "super"},
    {kPreloadRoot, "_root"}, {kPreloadParent, "_parent"},      {kPreloadGlobal, "_global"},
};

} // namespace kiv::avm1
