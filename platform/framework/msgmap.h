// Message maps: the tables that bind window messages and commands to member handlers.
// A class declares its map with DECLARE_MESSAGE_MAP() and defines it between
// BEGIN_MESSAGE_MAP(theClass, baseClass) and END_MESSAGE_MAP(). Lookup walks the class's
// own entries, then its base's map, and so on; a message found nowhere takes the window's
// default processing.
//
// Each entry holds a small thunk generated for the handler it names, so a handler of the
// wrong signature is a compile-time error naming the expected one. Handlers are named
// as in ON_BN_CLICKED(IDC_BTN_RADIX, OnBtnRadix), or qualified with a base class, as in
// ON_COMMAND(ID_HELP, CWinApp::OnHelp).
#pragma once

#include <type_traits>

#include "platform/framework/afxdef.h"

namespace tinctra {
namespace fw {

// The message being dispatched, as the thunks see it.
struct MsgArgs {
  UINT message;
  WPARAM wParam;
  LPARAM lParam;
};
typedef LRESULT (*MsgThunk)(CCmdTarget* target, const MsgArgs& args);

// Splits a pointer to member function into its class and signature.
template <class F>
struct MemberFn {
  static constexpr bool kIsMember = false;
  using Class = void;
  using Sig = void;
};
template <class C, class R, class... A>
struct MemberFn<R (C::*)(A...)> {
  static constexpr bool kIsMember = true;
  using Class = C;
  using Sig = R(A...);
};

template <class T, auto F, class Sig>
constexpr bool HandlerFits() {
  using M = MemberFn<decltype(F)>;
  if constexpr (!M::kIsMember) {
    return false;
  } else {
    return std::is_base_of_v<typename M::Class, T> && std::is_same_v<typename M::Sig, Sig>;
  }
}

template <class T, auto F>
auto* Target(CCmdTarget* target) {
  using C = typename MemberFn<decltype(F)>::Class;
  return static_cast<C*>(static_cast<T*>(target));
}

// afx_msg void Handler(): commands, control notifications, WM_PAINT.
template <class T, auto F>
LRESULT ThunkVoid(CCmdTarget* target, const MsgArgs&) {
  static_assert(HandlerFits<T, F, void()>(), "this handler must be: afx_msg void Handler()");
  (Target<T, F>(target)->*F)();
  return 0;
}

// afx_msg void OnTimer(UINT nIDEvent)
template <class T, auto F>
LRESULT ThunkTimer(CCmdTarget* target, const MsgArgs& args) {
  static_assert(HandlerFits<T, F, void(UINT)>(),
                "ON_WM_TIMER needs: afx_msg void OnTimer(UINT nIDEvent)");
  (Target<T, F>(target)->*F)(static_cast<UINT>(args.wParam));
  return 0;
}

// afx_msg void OnSysCommand(UINT nID, LPARAM lParam)
template <class T, auto F>
LRESULT ThunkSysCommand(CCmdTarget* target, const MsgArgs& args) {
  static_assert(HandlerFits<T, F, void(UINT, LPARAM)>(),
                "ON_WM_SYSCOMMAND needs: afx_msg void OnSysCommand(UINT nID, LPARAM lParam)");
  (Target<T, F>(target)->*F)(static_cast<UINT>(args.wParam), args.lParam);
  return 0;
}

// afx_msg HCURSOR OnQueryDragIcon()
template <class T, auto F>
LRESULT ThunkQueryDragIcon(CCmdTarget* target, const MsgArgs&) {
  static_assert(HandlerFits<T, F, HCURSOR()>(),
                "ON_WM_QUERYDRAGICON needs: afx_msg HCURSOR OnQueryDragIcon()");
  return reinterpret_cast<LRESULT>((Target<T, F>(target)->*F)());
}

// afx_msg HBRUSH OnCtlColor(CDC* pDC, CWnd* pWnd, UINT nCtlColor); the wrappers of the
// device context and the control are made by the framework (defined in cwnd.cpp).
LRESULT CallCtlColor(CCmdTarget* target, const MsgArgs& args,
                     HBRUSH (*call)(CCmdTarget*, CDC*, CWnd*, UINT));
template <class T, auto F>
HBRUSH CallCtlColorMember(CCmdTarget* target, CDC* dc, CWnd* wnd, UINT kind) {
  return (Target<T, F>(target)->*F)(dc, wnd, kind);
}
template <class T, auto F>
LRESULT ThunkCtlColor(CCmdTarget* target, const MsgArgs& args) {
  static_assert(HandlerFits<T, F, HBRUSH(CDC*, CWnd*, UINT)>(),
                "ON_WM_CTLCOLOR needs: afx_msg HBRUSH OnCtlColor(CDC* pDC, CWnd* pWnd, UINT "
                "nCtlColor)");
  return CallCtlColor(target, args, &CallCtlColorMember<T, F>);
}

}  // namespace fw
}  // namespace tinctra

struct AFX_MSGMAP_ENTRY {
  UINT nMessage;              // the window message (WM_COMMAND for commands and notifications)
  UINT nCode;                 // notification code of a WM_COMMAND entry
  UINT nID;                   // first control or command identifier of a WM_COMMAND entry
  UINT nLastID;               // last one of the range
  tinctra::fw::MsgThunk pfn;  // null ends the table
};

struct AFX_MSGMAP {
  const AFX_MSGMAP* (*pfnGetBaseMap)();
  const AFX_MSGMAP_ENTRY* lpEntries;
};

#define DECLARE_MESSAGE_MAP()                   \
 protected:                                     \
  static const AFX_MSGMAP* GetThisMessageMap(); \
  const AFX_MSGMAP* GetMessageMap() const override;

// clang-format off
#define BEGIN_MESSAGE_MAP(theClass, baseClass)                                      \
  const AFX_MSGMAP* theClass::GetMessageMap() const { return GetThisMessageMap(); } \
  const AFX_MSGMAP* theClass::GetThisMessageMap() {                                 \
    typedef theClass ThisClass;                                                     \
    typedef baseClass TheBaseClass;                                                 \
    static_assert(std::is_base_of<TheBaseClass, ThisClass>::value,                  \
                  "a message map's base map must be its base class's");             \
    static const AFX_MSGMAP_ENTRY _messageEntries[] = {
#define END_MESSAGE_MAP()                                                           \
      {0, 0, 0, 0, nullptr}                                                         \
    };                                                                              \
    static const AFX_MSGMAP messageMap = {&TheBaseClass::GetThisMessageMap,         \
                                          &_messageEntries[0]};                     \
    return &messageMap;                                                             \
  }
// clang-format on

#define TINCTRA_MSG_ENTRY(msg, thunk, memberFxn) \
  {(msg), 0, 0, 0, &::tinctra::fw::thunk<ThisClass, &ThisClass::memberFxn>},
#define TINCTRA_CMD_ENTRY(code, id, memberFxn)       \
  {WM_COMMAND, (UINT)(code), (UINT)(id), (UINT)(id), \
   &::tinctra::fw::ThunkVoid<ThisClass, &ThisClass::memberFxn>},

#define ON_WM_SYSCOMMAND() TINCTRA_MSG_ENTRY(WM_SYSCOMMAND, ThunkSysCommand, OnSysCommand)
#define ON_WM_PAINT() TINCTRA_MSG_ENTRY(WM_PAINT, ThunkVoid, OnPaint)
#define ON_WM_QUERYDRAGICON() \
  TINCTRA_MSG_ENTRY(WM_QUERYDRAGICON, ThunkQueryDragIcon, OnQueryDragIcon)
#define ON_WM_TIMER() TINCTRA_MSG_ENTRY(WM_TIMER, ThunkTimer, OnTimer)
// Covers WM_CTLCOLORMSGBOX to WM_CTLCOLORSTATIC; nCtlColor = message - WM_CTLCOLORMSGBOX.
#define ON_WM_CTLCOLOR() TINCTRA_MSG_ENTRY(WM_CTLCOLOR, ThunkCtlColor, OnCtlColor)

#define ON_COMMAND(id, memberFxn) TINCTRA_CMD_ENTRY(CN_COMMAND, id, memberFxn)
#define ON_CONTROL(code, id, memberFxn) TINCTRA_CMD_ENTRY(code, id, memberFxn)
#define ON_BN_CLICKED(id, memberFxn) TINCTRA_CMD_ENTRY(BN_CLICKED, id, memberFxn)
#define ON_BN_SETFOCUS(id, memberFxn) TINCTRA_CMD_ENTRY(BN_SETFOCUS, id, memberFxn)
#define ON_BN_KILLFOCUS(id, memberFxn) TINCTRA_CMD_ENTRY(BN_KILLFOCUS, id, memberFxn)
#define ON_EN_SETFOCUS(id, memberFxn) TINCTRA_CMD_ENTRY(EN_SETFOCUS, id, memberFxn)
#define ON_EN_KILLFOCUS(id, memberFxn) TINCTRA_CMD_ENTRY(EN_KILLFOCUS, id, memberFxn)
#define ON_EN_CHANGE(id, memberFxn) TINCTRA_CMD_ENTRY(EN_CHANGE, id, memberFxn)
#define ON_EN_UPDATE(id, memberFxn) TINCTRA_CMD_ENTRY(EN_UPDATE, id, memberFxn)
#define ON_STN_CLICKED(id, memberFxn) TINCTRA_CMD_ENTRY(STN_CLICKED, id, memberFxn)
#define ON_STN_DBLCLK(id, memberFxn) TINCTRA_CMD_ENTRY(STN_DBLCLK, id, memberFxn)

// The root of every class with a message map: the window objects and the application.
class CCmdTarget {
 public:
  CCmdTarget() = default;
  CCmdTarget(const CCmdTarget&) = delete;
  CCmdTarget& operator=(const CCmdTarget&) = delete;
  virtual ~CCmdTarget() = default;

  // Runs the handler of command nID with notification nCode from this object's map
  // chain; TRUE when one ran. pExtra and pHandlerInfo are reserved (pass NULL).
  virtual BOOL OnCmdMsg(UINT nID, int nCode, void* pExtra, void* pHandlerInfo);

 protected:
  static const AFX_MSGMAP* GetThisMessageMap();
  virtual const AFX_MSGMAP* GetMessageMap() const;

  // The first entry of the map chain for a window message (commands excluded).
  const AFX_MSGMAP_ENTRY* FindMessageEntry(UINT message) const;
  // The first entry of the map chain for a command or notification.
  const AFX_MSGMAP_ENTRY* FindCommandEntry(UINT nID, UINT nCode) const;
  friend class CWnd;
};
