// The probe dialog: construction and initialisation, the probe gesture (caught in
// pre-translation, before the press reaches the icon), the sampling tick, the radix
// toggle, the colouring of the swatch and the labels, and the window housekeeping.
#include "probe/probe_dlg.h"

#include <cstring>

#include "about/about_dlg.h"
#include "probe/colour_text.h"
#include "probe/globals.h"

namespace {

constexpr UINT_PTR kSampleTimer = 1;
constexpr UINT kSamplePeriodMs = 100;

}  // namespace

CProbeDlg::CProbeDlg(CWnd* pParent) : CDialog(CProbeDlg::IDD, pParent) {
  m_hIcon = AfxGetApp()->LoadIcon(IDR_MAINFRAME);
}

void CProbeDlg::DoDataExchange(CDataExchange* pDX) {
  CDialog::DoDataExchange(pDX);
  DDX_Control(pDX, IDC_PROG_BLUE, m_progBlue);
  DDX_Control(pDX, IDC_PROG_GREEN, m_progGreen);
  DDX_Control(pDX, IDC_PROG_RED, m_progRed);
  DDX_Control(pDX, IDOK, m_btnOk);
  DDX_Control(pDX, IDC_BTN_RADIX, m_btnRadix);
  DDX_Control(pDX, IDC_EDIT_SWATCH, m_editSwatch);
  DDX_Control(pDX, IDC_EDIT_POSITION, m_editPosition);
  DDX_Control(pDX, IDC_EDIT_COLOR, m_editColor);
  DDX_Control(pDX, IDC_PROBE, m_picProbe);
  DDX_Control(pDX, IDC_LABEL_RED, m_labelRed);
  DDX_Control(pDX, IDC_LABEL_GREEN, m_labelGreen);
  DDX_Control(pDX, IDC_LABEL_BLUE, m_labelBlue);
}

BEGIN_MESSAGE_MAP(CProbeDlg, CDialog)
ON_WM_SYSCOMMAND()
ON_WM_PAINT()
ON_WM_QUERYDRAGICON()
ON_WM_TIMER()
ON_WM_CTLCOLOR()
ON_EN_SETFOCUS(IDC_EDIT_SWATCH, OnSetfocusEditSwatch)
ON_BN_CLICKED(IDC_BTN_RADIX, OnBtnRadix)
END_MESSAGE_MAP()

BOOL CProbeDlg::OnInitDialog() {
  CDialog::OnInitDialog();

  // The About entry at the end of the system menu.
  if (CMenu* pSysMenu = GetSystemMenu(FALSE)) {
    CString strAboutMenu;
    strAboutMenu.LoadString(IDS_ABOUTBOX);
    if (!strAboutMenu.IsEmpty()) {
      pSysMenu->AppendMenu(MF_SEPARATOR);
      pSysMenu->AppendMenu(MF_STRING, IDM_ABOUTBOX, strAboutMenu);
    }
  }

  SetIcon(m_hIcon, TRUE);
  SetIcon(m_hIcon, FALSE);

  g_brSwatch.Attach(CreateSolidBrush(g_crSample));
  g_brLabel.Attach(CreateSolidBrush(RGB(0, 0, 0)));

  g_hPrevCursor = GetCursor();
  g_hProbeCursor = ::LoadCursor(AfxGetInstanceHandle(), MAKEINTRESOURCE(IDC_PROBE_CURSOR));

  m_progRed.SendMessage(PBM_SETRANGE, 0, MAKELPARAM(0, 255));
  m_progGreen.SendMessage(PBM_SETRANGE, 0, MAKELPARAM(0, 255));
  m_progBlue.SendMessage(PBM_SETRANGE, 0, MAKELPARAM(0, 255));
  m_progRed.SendMessage(PBM_SETBARCOLOR, 0, RGB(255, 0, 0));
  m_progGreen.SendMessage(PBM_SETBARCOLOR, 0, RGB(0, 255, 0));
  m_progBlue.SendMessage(PBM_SETBARCOLOR, 0, RGB(0, 0, 255));

  return TRUE;  // the system focuses the first tab stop, OK
}

// ---------------------------------------------------------------- the probe gesture

BOOL CProbeDlg::PreTranslateMessage(MSG* pMsg) {
  // The icon has SS_NOTIFY, so the press is addressed to the icon itself. Only the
  // press and the release are looked at; the position is read afresh at each tick.
  if (pMsg->message == WM_LBUTTONDOWN && ::GetDlgCtrlID(pMsg->hwnd) == IDC_PROBE) {
    g_bDragging = 1;
    SetTimer(kSampleTimer, kSamplePeriodMs, nullptr);
    ::SetCursor(g_hProbeCursor);
    SetCapture();
  } else if (pMsg->message == WM_LBUTTONUP && g_bDragging == 1) {
    // With the capture held, the release reaches the dialog wherever the pointer is.
    KillTimer(kSampleTimer);
    ::ReleaseCapture();
    ::SetCursor(g_hPrevCursor);
    g_bDragging = 0;
  }
  return CDialog::PreTranslateMessage(pMsg);
}

BOOL CProbeDlg::DestroyWindow() {
  // The dialog can end during a probe (Enter, Escape, Alt+F4 with the button held).
  KillTimer(kSampleTimer);
  return CWnd::DestroyWindow();
}

// ---------------------------------------------------------------- the sampling tick

void CProbeDlg::OnTimer(UINT nIDEvent) {
  (void)nIDEvent;  // the dialog's only timer
  POINT pt;
  ::GetCursorPos(&pt);
  const LONG screenX = pt.x, screenY = pt.y;
  HWND hwndUnder = ::WindowFromPoint(pt);
  HDC hdc = ::GetDC(hwndUnder);
  // The pixel is read through the window under the pointer: over its title bar or
  // frame the point lies outside its client area and the read is CLR_INVALID.
  ::ScreenToClient(hwndUnder, &pt);

  m_editPosition.SetWindowText(tinctra::PositionText(screenX, screenY).c_str());

  const COLORREF colour = ::GetPixel(hdc, pt.x, pt.y);
  g_crSample = colour;
  if (colour == CLR_INVALID) {
    m_editColor.SetWindowText(tinctra::kColorInvalidText);
    m_editSwatch.SetWindowText(tinctra::kSwatchInvalidText);
    m_progRed.SendMessage(PBM_SETPOS, 0, 0);
    m_progGreen.SendMessage(PBM_SETPOS, 0, 0);
    m_progBlue.SendMessage(PBM_SETPOS, 0, 0);
  } else {
    if (g_nRadix != 10) g_nRadix = 16;
    m_editColor.SetWindowText(tinctra::ReadingText(colour, g_nRadix).c_str());
    // Written on every tick: the write repaints the swatch, which asks OnCtlColor for
    // the colour of this reading.
    m_editSwatch.SetWindowText("");
    m_progRed.SendMessage(PBM_SETPOS, GetRValue(colour), 0);
    m_progGreen.SendMessage(PBM_SETPOS, GetGValue(colour), 0);
    m_progBlue.SendMessage(PBM_SETPOS, GetBValue(colour), 0);
  }
  ::ReleaseDC(hwndUnder, hdc);

  Default();
}

// ---------------------------------------------------------------- the radix toggle

void CProbeDlg::OnBtnRadix() {
  m_btnOk.SetFocus();

  char buffer[tinctra::kRadixBufferSize];
  std::memset(buffer, 0, sizeof buffer);
  int fromRadix = 0;
  switch (g_nRadix) {
    case 10:
      g_nRadix = 16;
      m_btnRadix.SetWindowText("RGB(16)");
      fromRadix = 10;
      break;
    case 16:
      g_nRadix = 10;
      m_btnRadix.SetWindowText("RGB(10)");
      fromRadix = 16;
      break;
    default:
      return;
  }

  m_editColor.GetWindowText(buffer, sizeof buffer);
  // The empty text (no reading yet) and the invalid reading stay as they are.
  if (::lstrcmpA(buffer, "") == 0 || ::lstrcmpA(buffer, tinctra::kColorInvalidText) == 0) return;

  char converted[tinctra::kRadixBufferSize];
  std::memset(converted, 0, sizeof converted);
  tinctra::ConvertColourText(buffer, fromRadix, converted, sizeof converted);
  m_editColor.SetWindowText(converted);
}

// ---------------------------------------------------------------- coloured controls

HBRUSH CProbeDlg::OnCtlColor(CDC* pDC, CWnd* pWnd, UINT nCtlColor) {
  HBRUSH hbr = CDialog::OnCtlColor(pDC, pWnd, nCtlColor);
  const int id = pWnd->GetDlgCtrlID();

  // A brush is made for every request and replaces the one handed out before, so each
  // brush object holds exactly one brush between requests.
  auto answer = [pDC](CBrush& brush, COLORREF colour) -> HBRUSH {
    pDC->SetBkColor(colour);
    brush.DeleteObject();
    brush.Attach(::CreateSolidBrush(colour));
    return static_cast<HBRUSH>(brush.GetSafeHandle());
  };

  if (nCtlColor == CTLCOLOR_EDIT) {
    // After an invalid reading g_crSample is CLR_INVALID; it is passed on as it is.
    // The layer paints such a brush and background with the value's low 24 bits, so
    // the swatch shows its "Color Invalid." on white, as the dialog looked at start.
    if (id != m_editSwatch.GetDlgCtrlID()) return hbr;
    return answer(g_brSwatch, g_crSample);
  }
  if (nCtlColor == CTLCOLOR_STATIC) {
    switch (id) {
      case IDC_LABEL_RED:
        return answer(g_brLabel, RGB(255, 0, 0));
      case IDC_LABEL_GREEN:
        return answer(g_brLabel, RGB(0, 255, 0));
      case IDC_LABEL_BLUE:
        return answer(g_brLabel, RGB(0, 0, 255));
    }
  }
  return hbr;
}

// ---------------------------------------------------------------- housekeeping

void CProbeDlg::OnSysCommand(UINT nID, LPARAM lParam) {
  (void)lParam;
  if ((nID & 0xFFF0) == IDM_ABOUTBOX) {
    CAboutDlg dlgAbout;
    dlgAbout.DoModal();
  } else {
    Default();
  }
}

void CProbeDlg::OnPaint() {
  if (!IsIconic()) {
    Default();
    return;
  }
  // Minimised: the icon, centred. On X11 a minimised dialog is unmapped and gets no
  // paint (the window manager shows the icon we set instead); this serves a layer that
  // does paint it.
  CPaintDC dc(this);
  SendMessage(WM_ICONERASEBKGND, reinterpret_cast<WPARAM>(dc.GetSafeHdc()), 0);
  const int cxIcon = GetSystemMetrics(SM_CXICON);
  const int cyIcon = GetSystemMetrics(SM_CYICON);
  RECT rect;
  GetClientRect(&rect);
  const int x = tinctra::IconOrigin(static_cast<int>(rect.right - rect.left), cxIcon);
  const int y = tinctra::IconOrigin(static_cast<int>(rect.bottom - rect.top), cyIcon);
  dc.DrawIcon(x, y, m_hIcon);
}

HCURSOR CProbeDlg::OnQueryDragIcon() { return static_cast<HCURSOR>(m_hIcon); }

void CProbeDlg::OnOK() { CDialog::OnOK(); }

void CProbeDlg::OnSetfocusEditSwatch() {
  // The swatch only shows a colour: it never keeps the focus, so it takes no typing.
  m_btnOk.SetFocus();
}
