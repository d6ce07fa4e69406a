// Declarations of the Win32 types, constants and entry points the system uses.
// Written for this project: the stand-in implementation lives in platform/window and
// platform/file. Handles are opaque pointers; user texts are Windows-1252 bytes.
#pragma once

#include <cstddef>
#include <cstdint>

// ---- basic types -------------------------------------------------------------------------
using BYTE = std::uint8_t;
using WORD = std::uint16_t;
using DWORD = std::uint32_t;
using UINT = std::uint32_t;
using INT = std::int32_t;
using LONG = std::int32_t;
using ULONG = std::uint32_t;
using BOOL = std::int32_t;
using ATOM = std::uint16_t;
using HRESULT = std::int32_t;
using WPARAM = std::uintptr_t;
using LPARAM = std::intptr_t;
using LRESULT = std::intptr_t;
using CHAR = char;
using WCHAR = char16_t;  // UTF-16 code unit, as on Windows
using LPSTR = char*;
using LPCSTR = const char*;
using LPWSTR = WCHAR*;
using LPCWSTR = const WCHAR*;
using LPVOID = void*;
using LPCVOID = const void*;

// Only declared here. HWND is a pointer to it, so window handles compare and pass as plain
// pointers.
struct WindowObject;  // defined by the window stand-in
using HANDLE = void*;
using HWND = WindowObject*;
using HINSTANCE = void*;
using HMODULE = HINSTANCE;
using HICON = void*;
using HCURSOR = void*;
using HBRUSH = void*;
using HGDIOBJ = void*;
using HMENU = void*;

// ---- result codes ------------------------------------------------------------------------
inline constexpr HRESULT MakeResult(std::uint32_t bits) { return static_cast<HRESULT>(bits); }
// S_FALSE is 1 and so a success: SUCCEEDED(S_FALSE) is true, and code that needs S_OK exactly must
// compare against it.
inline constexpr HRESULT S_OK = 0;
inline constexpr HRESULT S_FALSE = 1;
// MakeResult casts each unsigned bit pattern to HRESULT explicitly. With the top bit set the
// result is negative: 0x80004005 becomes -2147467259.
inline constexpr HRESULT E_FAIL = MakeResult(0x80004005u);
inline constexpr HRESULT E_OUTOFMEMORY = MakeResult(0x8007000Eu);
inline constexpr HRESULT E_NOTIMPL = MakeResult(0x80004001u);
inline constexpr HRESULT E_NOINTERFACE = MakeResult(0x80004002u);
inline constexpr HRESULT E_INVALIDARG = MakeResult(0x80070057u);
// Only the sign decides, so any value of 0 or more counts as success.
inline constexpr bool SUCCEEDED(HRESULT hr) { return hr >= 0; }
inline constexpr bool FAILED(HRESULT hr) { return hr < 0; }
// A value whose signed reading is 0 or less passes through unchanged. That covers 0 and patterns
// that are already failure HRESULTs. Any other value keeps its low 16 bits under 0x80070000, so
// ERROR_FILE_NOT_FOUND (2) becomes 0x80070002.
inline constexpr HRESULT HRESULT_FROM_WIN32(DWORD e) {
  return static_cast<int32_t>(e) <= 0 ? static_cast<HRESULT>(e) : MakeResult((e & 0xFFFFu) | 0x80070000u);
}

// Win32 error numbers (GetLastError).
inline constexpr DWORD ERROR_SUCCESS = 0;
// Returned by GetLastError and stored with SetLastError; HRESULT_FROM_WIN32 turns them into
// HRESULTs.
inline constexpr DWORD ERROR_INVALID_FUNCTION = 1;
inline constexpr DWORD ERROR_FILE_NOT_FOUND = 2;
inline constexpr DWORD ERROR_PATH_NOT_FOUND = 3;
inline constexpr DWORD ERROR_TOO_MANY_OPEN_FILES = 4;
inline constexpr DWORD ERROR_ACCESS_DENIED = 5;
inline constexpr DWORD ERROR_INVALID_HANDLE = 6;
inline constexpr DWORD ERROR_NOT_ENOUGH_MEMORY = 8;
inline constexpr DWORD ERROR_READ_FAULT = 30;
inline constexpr DWORD ERROR_SHARING_VIOLATION = 32;
inline constexpr DWORD ERROR_INVALID_PARAMETER = 87;
inline constexpr DWORD ERROR_INSUFFICIENT_BUFFER = 122;
inline constexpr DWORD ERROR_INVALID_NAME = 123;
inline constexpr DWORD ERROR_MOD_NOT_FOUND = 126;
inline constexpr DWORD ERROR_FILENAME_EXCED_RANGE = 206;
inline constexpr DWORD ERROR_FILE_TOO_LARGE = 223;
inline constexpr DWORD ERROR_INVALID_ADDRESS = 487;
inline constexpr DWORD ERROR_INVALID_FLAGS = 1004;
inline constexpr DWORD ERROR_FILE_INVALID = 1006;  // a zero-length file cannot be mapped
inline constexpr DWORD ERROR_MAPPED_ALIGNMENT = 1132;
inline constexpr DWORD ERROR_CLASS_ALREADY_EXISTS = 1410;
inline constexpr DWORD ERROR_CLASS_DOES_NOT_EXIST = 1411;
inline constexpr DWORD ERROR_CLASS_HAS_WINDOWS = 1412;
inline constexpr DWORD ERROR_INVALID_WINDOW_HANDLE = 1400;
inline constexpr DWORD ERROR_CANNOT_FIND_WND_CLASS = 1407;
inline constexpr DWORD ERROR_RESOURCE_NAME_NOT_FOUND = 1814;

// ---- geometry and palette ----------------------------------------------------------------
struct RECT {
  // Right and bottom are exclusive, so the width is right - left: a rect from 0 to 640 is 640
  // wide.
  LONG left;
  LONG top;
  LONG right;   // exclusive
  LONG bottom;  // exclusive
};

struct POINT {
  LONG x;
  LONG y;
};

// Four bytes: red, green, blue, flags (the flags byte carries alpha in this system).
struct PALETTEENTRY {
  // Red sits at offset 0 and flags at offset 3; the static_assert below holds the four-byte size
  // that arrays of entries rely on.
  BYTE peRed;
  BYTE peGreen;
  BYTE peBlue;
  BYTE peFlags;
};
static_assert(sizeof(PALETTEENTRY) == 4);

// Sixteen bytes: one 32-bit, two 16-bit and eight 8-bit parts. Equality is defined in
// api/guid.cpp.
struct GUID {
  std::uint32_t Data1;
  std::uint16_t Data2;
  std::uint16_t Data3;
  std::uint8_t Data4[8];
};
using IID = GUID;
using REFIID = const IID&;
bool operator==(const GUID& a, const GUID& b);
// Defined through operator==, so the two always agree.
inline bool operator!=(const GUID& a, const GUID& b) { return !(a == b); }
// Defined once in api/guid.cpp; QueryInterface implementations compare riid against identifiers
// such as this one.
extern const IID IID_IUnknown;

// Base of every reference-counted interface.
class IUnknown {
 public:
  // On success *ppvObj holds the interface with a reference added. On failure the usual result is
  // E_NOINTERFACE, with *ppvObj set to null.
  virtual HRESULT QueryInterface(REFIID riid, void** ppvObj) = 0;
  // AddRef and Release return the new count. The last Release destroys the object, since the
  // protected destructor rules out delete.
  virtual ULONG AddRef() = 0;
  virtual ULONG Release() = 0;

 protected:
  // Protected, so no code outside a derived class can destroy an object through this pointer.
  ~IUnknown() = default;
};

// ---- windows and messages ----------------------------------------------------------------
using WNDPROC = LRESULT (*)(HWND, UINT, WPARAM, LPARAM);

// Passed to RegisterClassA. CD3DBaseApp::InitWindow fills every field, and lpszClassName names the
// class it later gives to CreateWindowExA and UnregisterClassA.
struct WNDCLASSA {
  UINT style;
  WNDPROC lpfnWndProc;
  int cbClsExtra;
  int cbWndExtra;
  HINSTANCE hInstance;
  HICON hIcon;
  HCURSOR hCursor;
  HBRUSH hbrBackground;
  LPCSTR lpszMenuName;
  LPCSTR lpszClassName;
};

// Filled by PeekMessageA and handed to DispatchMessageA, which calls the window's WNDPROC with
// hwnd, message, wParam and lParam.
struct MSG {
  HWND hwnd;
  UINT message;
  WPARAM wParam;
  LPARAM lParam;
  DWORD time;
  POINT pt;
};

// The class style InitWindow registers.
inline constexpr UINT CS_OWNDC = 0x20;
inline constexpr int BLACK_BRUSH = 4;
inline constexpr int SM_CXSCREEN = 0;
inline constexpr int SM_CYSCREEN = 1;
// WS_POPUP is the full-screen style. WS_OVERLAPPEDWINDOW already holds the WS_CAPTION and
// WS_THICKFRAME bits: 0x00CF0000 & 0x00C00000 is 0x00C00000, and 0x00CF0000 & 0x00040000 is
// 0x00040000.
inline constexpr DWORD WS_POPUP = 0x80000000u;
inline constexpr DWORD WS_OVERLAPPEDWINDOW = 0x00CF0000u;
inline constexpr DWORD WS_CAPTION = 0x00C00000u;
inline constexpr DWORD WS_THICKFRAME = 0x00040000u;
inline constexpr int SW_HIDE = 0;
inline constexpr int SW_SHOW = 5;
// With PM_REMOVE, PeekMessageA takes the message off the queue; with PM_NOREMOVE it stays for the
// next call.
inline constexpr UINT PM_NOREMOVE = 0;
inline constexpr UINT PM_REMOVE = 1;

inline constexpr UINT WM_NULL = 0x0000;
inline constexpr UINT WM_CREATE = 0x0001;
inline constexpr UINT WM_DESTROY = 0x0002;
inline constexpr UINT WM_SIZE = 0x0005;
inline constexpr UINT WM_ACTIVATE = 0x0006;
inline constexpr UINT WM_SETFOCUS = 0x0007;
inline constexpr UINT WM_KILLFOCUS = 0x0008;
inline constexpr UINT WM_PAINT = 0x000F;
inline constexpr UINT WM_CLOSE = 0x0010;
// Posted by PostQuitMessage rather than sent to a window procedure.
inline constexpr UINT WM_QUIT = 0x0012;
inline constexpr UINT WM_ACTIVATEAPP = 0x001C;
inline constexpr UINT WM_NCDESTROY = 0x0082;
inline constexpr UINT WM_KEYDOWN = 0x0100;
inline constexpr UINT WM_KEYUP = 0x0101;
inline constexpr UINT WM_CHAR = 0x0102;
inline constexpr UINT WM_SYSKEYDOWN = 0x0104;
inline constexpr UINT WM_SYSKEYUP = 0x0105;
inline constexpr UINT WM_MOUSEMOVE = 0x0200;
inline constexpr UINT WM_LBUTTONDOWN = 0x0201;
inline constexpr UINT WM_LBUTTONUP = 0x0202;
inline constexpr UINT WM_RBUTTONDOWN = 0x0204;
inline constexpr UINT WM_RBUTTONUP = 0x0205;

// Virtual keys (letters and digits are their upper-case ASCII codes).
inline constexpr WPARAM VK_BACK = 0x08;
inline constexpr WPARAM VK_TAB = 0x09;
inline constexpr WPARAM VK_RETURN = 0x0D;
inline constexpr WPARAM VK_ESCAPE = 0x1B;
inline constexpr WPARAM VK_SPACE = 0x20;
inline constexpr WPARAM VK_LEFT = 0x25;
inline constexpr WPARAM VK_UP = 0x26;
inline constexpr WPARAM VK_RIGHT = 0x27;
inline constexpr WPARAM VK_DOWN = 0x28;
inline constexpr WPARAM VK_F1 = 0x70;
inline constexpr WPARAM VK_F4 = 0x73;
inline constexpr LPARAM KF_ALTDOWN_BIT = LPARAM{1} << 29;  // key-message lParam: Alt was held
// Masks each half to 16 bits, so low 10 and high 20 give 0x0014000A, and a low of -1 contributes
// 0xFFFF without touching the high half.
inline LPARAM MAKELPARAM(int low, int high) {
  return static_cast<LPARAM>((static_cast<DWORD>(high & 0xFFFF) << 16) | static_cast<DWORD>(low & 0xFFFF));
}

// Message boxes.
inline constexpr UINT MB_OK = 0x0;
// Button sets use the low four bits and icons the next four, so one of each ORs together: MB_YESNO
// | MB_ICONQUESTION is 0x24. MB_TOPMOST is a separate bit.
inline constexpr UINT MB_OKCANCEL = 0x1;
inline constexpr UINT MB_YESNOCANCEL = 0x3;
inline constexpr UINT MB_YESNO = 0x4;
inline constexpr UINT MB_ICONERROR = 0x10;
inline constexpr UINT MB_ICONQUESTION = 0x20;
inline constexpr UINT MB_ICONWARNING = 0x30;
inline constexpr UINT MB_ICONINFORMATION = 0x40;
inline constexpr UINT MB_TOPMOST = 0x40000;
// MessageBoxA returns one of these for the button pressed.
inline constexpr int IDOK = 1;
inline constexpr int IDCANCEL = 2;
inline constexpr int IDYES = 6;
inline constexpr int IDNO = 7;

// Integer resource identifiers travel in the name pointer, as on Windows.
inline LPCSTR MAKEINTRESOURCEA(std::uintptr_t id) { return reinterpret_cast<LPCSTR>(id); }
// True when the pointer value is below 0x10000, which is how an ID made by MAKEINTRESOURCEA is
// told apart from a real string. IDC_ARROW, at 0x7F00, passes.
inline bool IS_INTRESOURCE(LPCSTR name) { return (reinterpret_cast<std::uintptr_t>(name) >> 16) == 0; }
inline const LPCSTR IDC_ARROW = MAKEINTRESOURCEA(0x7F00);

// Returns 0 on failure, which InitWindow treats as an error.
ATOM RegisterClassA(const WNDCLASSA* wndClass);
BOOL UnregisterClassA(LPCSTR className, HINSTANCE instance);
HGDIOBJ GetStockObject(int object);
HICON LoadIconA(HINSTANCE instance, LPCSTR name);
HCURSOR LoadCursorA(HINSTANCE instance, LPCSTR name);
// SM_CXSCREEN and SM_CYSCREEN give the screen size that InitWindow uses for a full-screen window.
int GetSystemMetrics(int index);
HWND CreateWindowExA(DWORD exStyle, LPCSTR className, LPCSTR windowName, DWORD style, int x, int y, int width,
                     int height, HWND parent, HMENU menu, HINSTANCE instance, LPVOID param);
BOOL ShowWindow(HWND window, int command);
BOOL UpdateWindow(HWND window);
HWND SetFocus(HWND window);
BOOL DestroyWindow(HWND window);
BOOL GetClientRect(HWND window, RECT* rect);
// Returns nonzero when a message was copied into *msg. It never waits, which keeps the frame's
// main loop turning.
BOOL PeekMessageA(MSG* msg, HWND window, UINT filterMin, UINT filterMax, UINT removeFlags);
BOOL TranslateMessage(const MSG* msg);
LRESULT DispatchMessageA(const MSG* msg);
LRESULT DefWindowProcA(HWND window, UINT message, WPARAM wParam, LPARAM lParam);
BOOL PostMessageA(HWND window, UINT message, WPARAM wParam, LPARAM lParam);
void PostQuitMessage(int exitCode);
int MessageBoxA(HWND owner, LPCSTR text, LPCSTR caption, UINT type);
void OutputDebugStringA(LPCSTR text);
HMODULE GetModuleHandleA(LPCSTR moduleName);

// ---- version and text --------------------------------------------------------------------
inline constexpr DWORD VER_PLATFORM_WIN32s = 0;
inline constexpr DWORD VER_PLATFORM_WIN32_WINDOWS = 1;
inline constexpr DWORD VER_PLATFORM_WIN32_NT = 2;

struct OSVERSIONINFOA {
  DWORD dwOSVersionInfoSize;  // 148
  DWORD dwMajorVersion;
  DWORD dwMinorVersion;
  DWORD dwBuildNumber;
  DWORD dwPlatformId;
  CHAR szCSDVersion[128];
};
// Five four-byte DWORDs plus 128 characters make 20 + 128 = 148 bytes. A caller stores that value
// in dwOSVersionInfoSize before calling GetVersionExA.
static_assert(sizeof(OSVERSIONINFOA) == 148);

inline constexpr UINT CP_ACP = 0;
// Code pages for WideCharToMultiByte: CP_ACP is the system code page and CP_UTF8 is UTF-8.
inline constexpr UINT CP_UTF8 = 65001;

BOOL GetVersionExA(OSVERSIONINFOA* info);
// As in Win32, outBytes 0 asks only for the size needed, and wideCount -1 converts through the
// terminating zero.
int WideCharToMultiByte(UINT codePage, DWORD flags, LPCWSTR wide, int wideCount, LPSTR out, int outBytes,
                        LPCSTR defaultChar, BOOL* usedDefault);

// ---- files and mappings ------------------------------------------------------------------
inline HANDLE const INVALID_HANDLE_VALUE = reinterpret_cast<HANDLE>(static_cast<std::intptr_t>(-1));
// GetFileSize returns this on failure. A file whose low 32 size bits are all ones returns it too,
// so GetLastError tells the two cases apart.
inline constexpr DWORD INVALID_FILE_SIZE = 0xFFFFFFFFu;
// Access and share values are separate bits, so GENERIC_READ | GENERIC_WRITE is 0xC0000000.
inline constexpr DWORD GENERIC_READ = 0x80000000u;
inline constexpr DWORD GENERIC_WRITE = 0x40000000u;
inline constexpr DWORD FILE_SHARE_READ = 0x1;
inline constexpr DWORD FILE_SHARE_WRITE = 0x2;
inline constexpr DWORD OPEN_EXISTING = 3;
inline constexpr DWORD FILE_ATTRIBUTE_NORMAL = 0x80;
inline constexpr DWORD FILE_FLAG_RANDOM_ACCESS = 0x10000000u;
// PAGE_READONLY for CreateFileMappingA pairs with FILE_MAP_READ for MapViewOfFile.
inline constexpr DWORD PAGE_READONLY = 0x02;
inline constexpr DWORD FILE_MAP_READ = 0x0004;

struct SECURITY_ATTRIBUTES;

// Returns INVALID_HANDLE_VALUE, not null, on failure.
HANDLE CreateFileA(LPCSTR name, DWORD access, DWORD shareMode, SECURITY_ATTRIBUTES* security, DWORD creation,
                   DWORD flags, HANDLE templateFile);
HANDLE CreateFileW(LPCWSTR name, DWORD access, DWORD shareMode, SECURITY_ATTRIBUTES* security, DWORD creation,
                   DWORD flags, HANDLE templateFile);
// Returns null on failure. With maxSizeHigh and maxSizeLow both 0, the mapping takes the file's
// own size.
HANDLE CreateFileMappingA(HANDLE file, SECURITY_ATTRIBUTES* security, DWORD protect, DWORD maxSizeHigh,
                          DWORD maxSizeLow, LPCSTR name);
LPVOID MapViewOfFile(HANDLE mapping, DWORD access, DWORD offsetHigh, DWORD offsetLow, std::size_t bytes);
// Returns the low 32 bits of the size and stores the high 32 in *sizeHigh when it is non-null.
DWORD GetFileSize(HANDLE file, DWORD* sizeHigh);
// Takes the address that MapViewOfFile returned.
BOOL UnmapViewOfFile(LPCVOID view);
BOOL CloseHandle(HANDLE handle);
DWORD GetLastError();
void SetLastError(DWORD error);
