// The browser-side view of the Netscape plug-in interface, written from its published description:
// no SDK ships with this system, and the plug-in and the host must agree on these layouts only.
#pragma once

#include <cstdint>

extern "C" {

using NPError = std::int16_t;
using NPReason = std::int16_t;
using NPBool = unsigned char;
using NPMIMEType = char*;
using NPUTF8 = char;
using NPIdentifier = void*;

enum : NPError {
    NPERR_NO_ERROR = 0,
    NPERR_GENERIC_ERROR = 1,
    NPERR_INVALID_INSTANCE_ERROR = 2,
    NPERR_INVALID_URL = 10,
};
enum : NPReason { NPRES_DONE = 0, NPRES_NETWORK_ERR = 1, NPRES_USER_BREAK = 2 };
enum : std::uint16_t { NP_NORMAL = 1, NP_SEEK = 2, NP_ASFILE = 3, NP_ASFILEONLY = 4 };
enum : std::uint16_t { NP_EMBED = 1, NP_FULL = 2 };

// Browser variables the plug-in asks for, and plug-in settings it makes.
enum NPNVariable {
    NPNVWindowNPObject = 15,
    NPNVpluginDrawingModel = 1000,
    NPNVsupportsQuickDrawBool = 2000,
    NPNVsupportsCoreGraphicsBool = 2001,
};
enum NPPVariable {
    NPPVpluginWindowBool = 3,
    NPPVpluginTransparentBool = 4,
    NPPVpluginDrawingModel = 1000
};
enum NPDrawingModel { NPDrawingModelQuickDraw = 0, NPDrawingModelCoreGraphics = 1 };

struct NPP_t
{
    void* pdata; // the plug-in's
    void* ndata; // the browser's
};
using NPP = NPP_t*;

struct NPStream
{
    void* pdata;
    void* ndata;
    const char* url;
    std::uint32_t end;
    std::uint32_t lastmodified;
    void* notifyData;
    const char* headers;
};

struct NPByteRange
{
    std::int32_t offset;
    std::uint32_t length;
    NPByteRange* next;
};

struct NPSavedData
{
    std::int32_t len;
    void* buf;
};

struct NPRect
{
    std::uint16_t top;
    std::uint16_t left;
    std::uint16_t bottom;
    std::uint16_t right;
};

enum NPWindowType { NPWindowTypeWindow = 1, NPWindowTypeDrawable = 2 };

struct NPWindow
{
    void* window;
    std::int32_t x;
    std::int32_t y;
    std::uint32_t width;
    std::uint32_t height;
    NPRect clipRect;
    NPWindowType type;
};

// What NPWindow.window points to in the Core Graphics model: the drawing context of the moment
// and the window. On GNUstep the context is the NSGraphicsContext the view draws with.
struct NP_CGContext
{
    void* context;
    void* window;
};

// The QuickDraw model's port record: kept so that a plug-in asking for it gets the shape it knows.
struct NP_Port
{
    void* port;
    std::int32_t portx;
    std::int32_t porty;
};

struct NPObject;
struct NPClass;

struct NPString
{
    const NPUTF8* UTF8Characters;
    std::uint32_t UTF8Length;
};

enum NPVariantType {
    NPVariantType_Void,
    NPVariantType_Null,
    NPVariantType_Bool,
    NPVariantType_Int32,
    NPVariantType_Double,
    NPVariantType_String,
    NPVariantType_Object,
};

struct NPVariant
{
    NPVariantType type;
    union {
        bool boolValue;
        std::int32_t intValue;
        double doubleValue;
        NPString stringValue;
        NPObject* objectValue;
    } value;
};

using NPAllocateFunctionPtr = NPObject* (*)(NPP, NPClass*);
using NPDeallocateFunctionPtr = void (*)(NPObject*);
using NPInvalidateFunctionPtr = void (*)(NPObject*);
using NPHasMethodFunctionPtr = bool (*)(NPObject*, NPIdentifier);
using NPInvokeFunctionPtr = bool (*)(NPObject*, NPIdentifier, const NPVariant*, std::uint32_t,
                                     NPVariant*);
using NPInvokeDefaultFunctionPtr = bool (*)(NPObject*, const NPVariant*, std::uint32_t, NPVariant*);
using NPHasPropertyFunctionPtr = bool (*)(NPObject*, NPIdentifier);
using NPGetPropertyFunctionPtr = bool (*)(NPObject*, NPIdentifier, NPVariant*);
using NPSetPropertyFunctionPtr = bool (*)(NPObject*, NPIdentifier, const NPVariant*);
using NPRemovePropertyFunctionPtr = bool (*)(NPObject*, NPIdentifier);

struct NPClass
{
    std::uint32_t structVersion;
    NPAllocateFunctionPtr allocate;
    NPDeallocateFunctionPtr deallocate;
    NPInvalidateFunctionPtr invalidate;
    NPHasMethodFunctionPtr hasMethod;
    NPInvokeFunctionPtr invoke;
    NPInvokeDefaultFunctionPtr invokeDefault;
    NPHasPropertyFunctionPtr hasProperty;
    NPGetPropertyFunctionPtr getProperty;
    NPSetPropertyFunctionPtr setProperty;
    NPRemovePropertyFunctionPtr removeProperty;
};

struct NPObject
{
    NPClass* _class;
    std::uint32_t referenceCount;
};

// ---- The plug-in's functions, in the table's order.
using NPP_NewProcPtr = NPError (*)(NPMIMEType, NPP, std::uint16_t, std::int16_t, char**, char**,
                                   NPSavedData*);
using NPP_DestroyProcPtr = NPError (*)(NPP, NPSavedData**);
using NPP_SetWindowProcPtr = NPError (*)(NPP, NPWindow*);
using NPP_NewStreamProcPtr = NPError (*)(NPP, NPMIMEType, NPStream*, NPBool, std::uint16_t*);
using NPP_DestroyStreamProcPtr = NPError (*)(NPP, NPStream*, NPReason);
using NPP_StreamAsFileProcPtr = void (*)(NPP, NPStream*, const char*);
using NPP_WriteReadyProcPtr = std::int32_t (*)(NPP, NPStream*);
using NPP_WriteProcPtr = std::int32_t (*)(NPP, NPStream*, std::int32_t, std::int32_t, void*);
using NPP_PrintProcPtr = void (*)(NPP, void*);
using NPP_HandleEventProcPtr = std::int16_t (*)(NPP, void*);
using NPP_URLNotifyProcPtr = void (*)(NPP, const char*, NPReason, void*);
using NPP_GetValueProcPtr = NPError (*)(NPP, NPPVariable, void*);
using NPP_SetValueProcPtr = NPError (*)(NPP, NPNVariable, void*);

struct NPPluginFuncs
{
    std::uint16_t size;
    std::uint16_t version;
    NPP_NewProcPtr newp;
    NPP_DestroyProcPtr destroy;
    NPP_SetWindowProcPtr setwindow;
    NPP_NewStreamProcPtr newstream;
    NPP_DestroyStreamProcPtr destroystream;
    NPP_StreamAsFileProcPtr asfile;
    NPP_WriteReadyProcPtr writeready;
    NPP_WriteProcPtr write;
    NPP_PrintProcPtr print;
    NPP_HandleEventProcPtr event;
    NPP_URLNotifyProcPtr urlnotify;
    void* javaClass;
    NPP_GetValueProcPtr getvalue;
    NPP_SetValueProcPtr setvalue;
};

// ---- The browser's functions, in the table's order.
struct NPNetscapeFuncs
{
    std::uint16_t size;
    std::uint16_t version;
    NPError (*geturl)(NPP, const char*, const char*);
    NPError (*posturl)(NPP, const char*, const char*, std::uint32_t, const char*, NPBool);
    NPError (*requestread)(NPStream*, NPByteRange*);
    NPError (*newstream)(NPP, NPMIMEType, const char*, NPStream**);
    std::int32_t (*write)(NPP, NPStream*, std::int32_t, void*);
    NPError (*destroystream)(NPP, NPStream*, NPReason);
    void (*status)(NPP, const char*);
    const char* (*uagent)(NPP);
    void* (*memalloc)(std::uint32_t);
    void (*memfree)(void*);
    std::uint32_t (*memflush)(std::uint32_t);
    void (*reloadplugins)(NPBool);
    void* (*getJavaEnv)();
    void* (*getJavaPeer)(NPP);
    NPError (*geturlnotify)(NPP, const char*, const char*, void*);
    NPError (*posturlnotify)(NPP, const char*, const char*, std::uint32_t, const char*, NPBool,
                             void*);
    NPError (*getvalue)(NPP, NPNVariable, void*);
    NPError (*setvalue)(NPP, NPPVariable, void*);
    void (*invalidaterect)(NPP, NPRect*);
    void (*invalidateregion)(NPP, void*);
    void (*forceredraw)(NPP);
    NPIdentifier (*getstringidentifier)(const NPUTF8*);
    void (*getstringidentifiers)(const NPUTF8**, std::int32_t, NPIdentifier*);
    NPIdentifier (*getintidentifier)(std::int32_t);
    bool (*identifierisstring)(NPIdentifier);
    NPUTF8* (*utf8fromidentifier)(NPIdentifier);
    std::int32_t (*intfromidentifier)(NPIdentifier);
    NPObject* (*createobject)(NPP, NPClass*);
    NPObject* (*retainobject)(NPObject*);
    void (*releaseobject)(NPObject*);
    bool (*invoke)(NPP, NPObject*, NPIdentifier, const NPVariant*, std::uint32_t, NPVariant*);
    bool (*invokeDefault)(NPP, NPObject*, const NPVariant*, std::uint32_t, NPVariant*);
    bool (*evaluate)(NPP, NPObject*, NPString*, NPVariant*);
    bool (*getproperty)(NPP, NPObject*, NPIdentifier, NPVariant*);
    bool (*setproperty)(NPP, NPObject*, NPIdentifier, const NPVariant*);
    bool (*removeproperty)(NPP, NPObject*, NPIdentifier);
    bool (*hasproperty)(NPP, NPObject*, NPIdentifier);
    bool (*hasmethod)(NPP, NPObject*, NPIdentifier);
    void (*releasevariantvalue)(NPVariant*);
    void (*setexception)(NPObject*, const NPUTF8*);
};

// The three exports of a plug-in bundle.
using NP_GetEntryPointsFunc = NPError (*)(NPPluginFuncs*);
using NP_InitializeFunc = NPError (*)(NPNetscapeFuncs*);
using Flash_DisableLocalSecurityFunc = NPError (*)();

} // extern "C"

// The event record handed to NPP_HandleEvent: the classic Mac layout, declared here because
// Carbon is not part of this platform.
struct SMacPoint
{
    std::int16_t v;
    std::int16_t h;
};
struct SMacEventRecord
{
    std::uint16_t what;
    std::uint32_t message;
    std::uint32_t when;
    SMacPoint where;
    std::uint16_t modifiers;
};
enum : std::uint16_t {
    kMacNullEvent = 0,
    kMacMouseDown = 1,
    kMacMouseUp = 2,
    kMacKeyDown = 3,
    kMacKeyUp = 4,
    kMacAutoKey = 5,
    kMacUpdateEvt = 6,
    kMacActivateEvt = 8,
    kMacOsEvt = 15,
    kMacGetFocusEvent = 0x0F00,
    kMacLoseFocusEvent = 0x0F01,
    kMacAdjustCursorEvent = 0x0F02,
};
// The modifiers word of an event record.
enum : std::uint16_t {
    kMacActiveFlag = 0x0001,
    kMacButtonUp = 0x0080, // set while the mouse button is up
    kMacCommandKey = 0x0100,
    kMacShiftKey = 0x0200,
    kMacAlphaLock = 0x0400,
    kMacOptionKey = 0x0800,
    kMacControlKey = 0x1000,
};
