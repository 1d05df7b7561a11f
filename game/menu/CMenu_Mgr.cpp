/*
 * Runs the menus: it makes the four menu fonts from the screen width, loads the menu textures and
 * render styles, measures and draws text, and resets the display mode when the settings differ
 * from the device. It routes mouse and key input to whichever screen is visible (console,
 * simulator, War Room or end-game report), and lights, suspends, resumes and pauses the menus with
 * their ambient sound. Screen changes and launches pass through Command, which hands the code to
 * Run_Action and then puts the game into menus mode if no mode is set. A launch fills a CSim_Desc
 * from the environment table and closes the screens first. The screens share their own
 * m_Initialised and m_Visible flags, which every router, Update and Render test before calling in,
 * so Init and a resume through Suspend(false) must come before a screen is shown.
 */
#include "game/menu/CMenu_Mgr.h"

#include <cmath>
#include <cstring>
#include <new>
#include <string>

#include "game/core/CCamera.h"
#include "game/core/CGame.h"
#include "game/core/CGame_State.h"
#include "game/core/CRender_Mode_List.h"
#include "game/core/CSim_Desc.h"
#include "game/core/Display_Mode.h"
#include "game/core/WinMain.h"
#include "game/fx/CScreen_FX_Mgr.h"
#include "game/menu/CModal_Dlg.h"
#include "game/menu/CPopup_Mgr.h"
#include "game/trainer/CClient_Data.h"
#include "game/warroom/CWarRoom_Sim.h"
#include "platform/system/random.h"
#include "platform/window/message_queue.h"
#include "platform/window/window.h"
#include "runtime/src/libkstexture/iks_texture.h"
#include "runtime/src/render/iks_render_device.h"
#include "runtime/src/render/sys/pc/d3d_device.h"
#include "runtime/src/render/sys/pc/d3d_renderstyles.h"
#include "runtime/src/sound/sound_mgr.h"

// The instance declared extern in the header; it starts suspended, with no fonts, textures or
// styles, until Init runs.
CMenu_Mgr g_Menu_Mgr;

namespace {

// Font heights as a fraction of the screen width, one per font index: at 640 pixels wide font 0
// gets 640 * 0.022 = 14.08, truncated to 14, and font 3 gets 39.68, truncated to 39.
constexpr float kFont_Width_Fractions[CMenu_Mgr::kFont_Count] = {0.022f, 0.027f, 0.0325f, 0.062f};
// Resource ids Init loads into texture slots 0 to 3 in this order; Texture(slot) hands them out.
constexpr uint32_t kMenu_Textures[4] = {0x22000084, 0x22000083, 0x22000069, 0x2200006c};
// Goes to style slot 0; kStyle_B goes to slot 1.
constexpr uint32_t kStyle_A = 0x2200002e;
constexpr uint32_t kStyle_B = 0x22000031;
// The ambience starts only when the effects volume is strictly above this.
constexpr float kSilent_Volume = 0.05f;
// Highest resolution index accepted; anything above it or below 0 falls back to
// CRender_Mode_List::kDefault_Level.
constexpr int kWidest_Resolution = 4;

// Screens for "show only".
enum { kScreen_Simulator, kScreen_WarRoom, kScreen_EndGame };

// The look of one environment variant of a launch.
struct Environment {
  // Becomes desc.clear_color, except that a site launch in variant 0 takes the value from entry 2.
  uint32_t clear_color;
  // Always taken from the launch's own variant, even when the colours come from entry 2.
  uint32_t world_id;
  CVector3 ambient;
  CVector3 light_color;
  // Copied into world.texture_ids for a training launch; site launches copy site_textures instead.
  uint32_t training_textures[3];
  uint32_t site_textures[3];
};

// Indexed by the variant 0 to 3 that Build_Sim_Desc has range-checked.
constexpr Environment kEnvironments[4] = {
    {0x00101040, 0x22000048, {0.3f, 0.3f, 0.45f}, {0.52f, 0.455f, 0.325f},
     {0x22000104, 0x22000008, 0x2200006d}, {0x2200000a, 0x22000008, 0x22000009}},
    {0x00402030, 0x2200000b, {0.39f, 0.26f, 0.325f}, {0.54f, 0.63f, 0.72f},
     {0x2200000a, 0x220000b0, 0x2200006d}, {0x2200000a, 0x220000b0, 0x22000009}},
    {0x00203020, 0x22000108, {0.19f, 0.19f, 0.2375f}, {0.69f, 0.69f, 0.69f},
     {0x22000105, 0x220000b6, 0x2200006d}, {0x22000105, 0x220000b6, 0x22000009}},
    {0x00403010, 0x22000107, {0.2f, 0.16f, 0.16f}, {0.945f, 0.81f, 0.675f},
     {0x22000106, 0x220000b0, 0x2200006d}, {0x22000106, 0x220000b0, 0x22000009}},
};

// Without a render device the width falls back to 640, so Create_Fonts can still size the fonts.
float Screen_Width() { return g_pRenderDevice ? g_pRenderDevice->GetScreenWidthF() : 640.0f; }

// A device context with a font selected, released when it goes.
class Selected_Font {
 public:
  // The previous object is kept so the destructor can select it back before the DC is released;
  // releasing first would leave the font selected into a DC that is already gone.
  explicit Selected_Font(HFONT font) : m_Dc(GetDC(g_Main_Window)) { m_Previous = SelectObject(m_Dc, font); }
  ~Selected_Font() {
    SelectObject(m_Dc, m_Previous);
    ReleaseDC(g_Main_Window, m_Dc);
  }
  // Copying is deleted so each DC is released exactly once.
  Selected_Font(const Selected_Font&) = delete;
  Selected_Font& operator=(const Selected_Font&) = delete;
  HDC Dc() const { return m_Dc; }

 private:
  HDC m_Dc;
  HGDIOBJ m_Previous = nullptr;
};

bool Device_Full_Screen() { return !g_Device_Windowed; }

// True when there is no device, when the device size differs from the level's size, or when the
// bit depth does not meet the setting. A depth setting of 0 is met only by a 16-bit device, and
// any other setting by 24 or 32 bits, so with a setting of 1 a 24-bit device at the right size
// counts as unchanged.
bool Mode_Differs(int index) {
  uint32_t width = 0, height = 0;
  CRender_Mode_List::Level_Size(index, width, height);
  if (!g_pRenderDevice) return true;
  if (static_cast<uint32_t>(g_pRenderDevice->GetScreenWidth()) != width ||
      static_cast<uint32_t>(g_pRenderDevice->GetScreenHeight()) != height)
    return true;
  if (g_Game_State.Display_BitDepth == 0) return g_Device_Bit_Depth != 16;
  return g_Device_Bit_Depth != 32 && g_Device_Bit_Depth != 24;
}

}  // namespace

// ---------------------------------------------------------------------------------------------
// Start and end

bool CMenu_Mgr::Init() {
  // Fonts come first, then textures, then styles. Every failure calls Term, which releases
  // whatever the earlier steps made.
  if (!Create_Fonts()) {
    Term();
    return false;
  }
  for (int slot = 0; slot < 4; ++slot) {
    // A missing texture manager counts as a failed load.
    m_Textures[slot] = g_pTexture ? g_pTexture->GetTexture(kMenu_Textures[slot]) : nullptr;
    if (!m_Textures[slot]) {
      Show_Message("Error in CMenu_Mgr\nUnable to load texture...");
      Term();
      return false;
    }
  }
  // Both styles must be present; slot 1 is fetched before slot 0.
  m_Styles[1] = g_pRenderStyles ? g_pRenderStyles->GetRenderStyle(kStyle_B) : nullptr;
  m_Styles[0] = g_pRenderStyles ? g_pRenderStyles->GetRenderStyle(kStyle_A) : nullptr;
  if (!m_Styles[0] || !m_Styles[1]) {
    Show_Message("Error in CMenu_Mgr\nUnable to load shader...");
    Term();
    return false;
  }
  // Set only once every resource above has loaded.
  m_Initialised = true;
  return true;
}

// Terms all five screens whether or not they are initialised, unlike Suspend. Each pointer is
// nulled after release, so a second call releases nothing more.
void CMenu_Mgr::Term() {
  m_Grid.Term();
  m_Console.Term();
  m_Simulator.Term();
  m_WarRoom.Term();
  m_EndGame.Term();
  Release_Fonts();
  for (CTextureData*& texture : m_Textures) {
    if (texture && g_pTexture) g_pTexture->ReleaseTexture(texture);
    texture = nullptr;
  }
  for (CD3DRenderStyle*& style : m_Styles) {
    if (style && g_pRenderStyles) g_pRenderStyles->ReleaseRenderStyle(style);
    style = nullptr;
  }
  Free_Deferred_Items();
  m_Initialised = false;
}

// ---------------------------------------------------------------------------------------------
// Fonts and text

bool CMenu_Mgr::Create_Fonts() {
  // The width is read once for all fonts. A font whose D3DX object exists is skipped, and a GDI
  // font left from an earlier failed D3DX creation is reused rather than made again.
  const float width = Screen_Width();
  for (int k = 0; k < kFont_Count; ++k) {
    if (m_Fonts[k]) continue;
    if (!m_Gdi_Fonts[k]) {
      // At 800 pixels wide, font 1 gets 800 * 0.027 = 21.6, so height 21.
      const int height = static_cast<int>(width * kFont_Width_Fractions[k]);
      // The zeros leave the width, weight and style to GDI's defaults; only the height and face
      // are chosen.
      m_Gdi_Fonts[k] = CreateFontA(height, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0x22, "Times New Roman");
      if (!m_Gdi_Fonts[k]) {
        Show_Message("Error in CMenu_Mgr\nUnable to create font (tried %s)", D3DXFont_Files_Tried().c_str());
        return false;
      }
    }
    const HRESULT made = D3DXCreateFont(g_pDirect3DDevice, m_Gdi_Fonts[k], &m_Fonts[k]);
    // The menus cannot do without their fonts: where memory for one runs out the game ends
    // saying so, as it does where the rest of a font's memory runs out.
    if (made == E_OUTOFMEMORY) throw std::bad_alloc();
    // Any other failure stops the loop: fonts before k stay, fonts after k stay unmade, and the
    // GDI font for k is kept for the next call.
    if (FAILED(made)) return false;
  }
  return true;
}

// Each D3DX font is released before the GDI font it was made from is deleted. Both are nulled, so
// the next Create_Fonts rebuilds them at the current screen width.
void CMenu_Mgr::Release_Fonts() {
  for (int k = 0; k < kFont_Count; ++k) {
    if (m_Fonts[k]) m_Fonts[k]->Release();
    m_Fonts[k] = nullptr;
    if (m_Gdi_Fonts[k]) DeleteObject(m_Gdi_Fonts[k]);
    m_Gdi_Fonts[k] = nullptr;
  }
}

// Only the D3DX fonts are checked; Draw_Text needs those, while the measuring calls use the GDI
// fonts.
bool CMenu_Mgr::Fonts_Created() const {
  for (const ID3DXFont* font : m_Fonts)
    if (!font) return false;
  return true;
}

// Measures with the GDI font selected into the main window's DC, not with the D3DX font that
// draws. A null text or a font index outside 0 to 3 gives 0.
int CMenu_Mgr::Get_Text_Width(int font, const char* text) const {
  if (!text || font < 0 || font >= kFont_Count || !m_Gdi_Fonts[font]) return 0;
  Selected_Font selected(m_Gdi_Fonts[font]);
  SIZE size{0, 0};
  GetTextExtentPoint32A(selected.Dc(), text, static_cast<int>(std::strlen(text)), &size);
  // "&" prefixes: each "&" with at least two characters after it counts once, and the search
  // goes on two characters later, so "&&" counts once and a trailing "&" not at all.
  int prefixes = 0;
  const char* found = std::strchr(text, '&');
  while (found && std::strlen(found) >= 3) {
    ++prefixes;
    found = std::strchr(found + 2, '&');
  }
  if (prefixes != 0) {
    SIZE ampersand{0, 0};
    GetTextExtentPoint32A(selected.Dc(), "&", 1, &ampersand);
    // For "Save &Game" one prefix is found, so one '&' width is taken off. For "&&x" the search
    // resumes at 'x', so again only one is taken.
    size.cx -= prefixes * ampersand.cx;
  }
  return size.cx;
}

// Returns how many leading characters fit within width pixels, using the fit count from
// GetTextExtentExPointA. Unlike Get_Text_Width it makes no allowance for '&' prefixes, and it
// returns 0 for bad arguments or when the call fails.
int CMenu_Mgr::Get_Text_Fit(int font, const char* text, int width) const {
  if (!text || font < 0 || font >= kFont_Count || !m_Gdi_Fonts[font]) return 0;
  Selected_Font selected(m_Gdi_Fonts[font]);
  int fit = 0;
  SIZE size{0, 0};
  GetTextExtentExPointA(selected.Dc(), text, static_cast<int>(std::strlen(text)), width, &fit, nullptr, &size);
  return fit;
}

void CMenu_Mgr::Draw_Text(int font, const char* text, const CVector2& position, const CVector2& size,
                          uint32_t colour, uint32_t flags) const {
  // Drawing needs the D3DX font, not the GDI font the measuring calls use.
  if (!text || font < 0 || font >= kFont_Count || !m_Fonts[font]) return;
  RECT rect;
  rect.left = static_cast<LONG>(position.x);
  rect.top = static_cast<LONG>(position.y);
  rect.right = rect.left + static_cast<LONG>(size.x);
  rect.bottom = rect.top + static_cast<LONG>(size.y);
  // Vertical centring is always on; kText_Centre and kText_Right add horizontal alignment, and
  // both may be set together.
  DWORD format = DT_VCENTER;
  if (flags & kText_Centre) format |= DT_CENTER;
  if (flags & kText_Right) format |= DT_RIGHT;
  if (flags & kText_Shadow) {
    RECT shadow{rect.left + 1, rect.top + 1, rect.right + 1, rect.bottom + 1};
    // Masking keeps only the alpha byte, so the shadow is black with the text's alpha. It is drawn
    // one pixel down and right, before the text, so the text covers it.
    m_Fonts[font]->DrawText(text, -1, &shadow, format, colour & 0xFF000000u);
  }
  m_Fonts[font]->DrawText(text, -1, &rect, format, colour);
}

// ---------------------------------------------------------------------------------------------
// Display settings

int CMenu_Mgr::Fit_Resolution_To_Desktop(int index, int desktop_width, int desktop_height) {
  // Steps down from index until the level fits strictly inside the desktop in both dimensions. A
  // level equal to the desktop in either dimension is stepped past, and index 0 is returned even
  // if it does not fit.
  if (index < 0 || index > kWidest_Resolution) index = CRender_Mode_List::kDefault_Level;
  while (index > 0) {
    uint32_t width = 0, height = 0;
    CRender_Mode_List::Level_Size(index, width, height);
    if (desktop_width > static_cast<int>(width) && desktop_height > static_cast<int>(height)) break;
    --index;
  }
  return index;
}

bool CMenu_Mgr::Reset_Display_Mode() {
  const bool was_full_screen = Device_Full_Screen();
  // A reference, so the clamped and desktop-fitted index is written back into the game settings.
  int& index = g_Game_State.Display_Resolution;
  if (index < 0 || index > kWidest_Resolution) index = CRender_Mode_List::kDefault_Level;
  if (g_Game_State.Display_Windowed)
    index = Fit_Resolution_To_Desktop(index, GetSystemMetrics(SM_CXSCREEN), GetSystemMetrics(SM_CYSCREEN));
  const bool change = Mode_Differs(index);
  // Nothing is done, and false is returned, when the windowed setting already matches the device
  // and the size and depth match too.
  if (g_Game_State.Display_Windowed == g_Device_Windowed && !change) return false;
  RenderMode mode{};
  if (!Pick_Render_Mode(mode)) {
    Show_Message("Error: Couldn't pick render mode\n");
    return false;
  }
  // The fonts are released before the device is freed for reset and made again after
  // RestoreDevice, at the new screen width.
  Release_Fonts();
  if (g_pRenderDevice) g_pRenderDevice->FreeForReset();
  CRenderInitRequest request;
  request.Mode = mode;
  // Cleared so the request carries this one mode alone.
  request.Mode.Next = nullptr;
  request.Window = g_Main_Window;
  request.Windowed = g_Game_State.Display_Windowed ? 1 : 0;
  if (!g_pRenderDevice || !g_pRenderDevice->RestoreDevice(&request)) {
    Show_Message("Error in Renderer initialization\n");
    return false;
  }
  Create_Fonts();
  // The device globals change only after a successful restore, so the next Mode_Differs compares
  // against the mode now in use.
  g_Device_Bit_Depth = static_cast<int>(mode.BitDepth);
  g_Device_Windowed = g_Game_State.Display_Windowed;
  // A switch from full screen to windowed runs the whole check once more against the restored
  // device, and this call returns that pass's result.
  if (was_full_screen && g_Device_Windowed) return Reset_Display_Mode();
  return true;
}

// ---------------------------------------------------------------------------------------------
// Input

bool CMenu_Mgr::On_Enter_Key() {
  // The console takes Enter as character 13 ahead of the simulator; only one of them gets it.
  if (Console_Up()) return m_Console.On_Char(13, 0);
  if (Simulator_Up()) return m_Simulator.On_Enter();
  return false;
}

void CMenu_Mgr::Toggle_Console() { m_Console.Show(!Console_Up(), false); }

// The console's pull tab takes a press unless the War Room screen or the report is up.
bool CMenu_Mgr::Console_Tab_Taken() {
  return m_Console.m_Initialised && m_Console.Is_Mouse_Over_Tab() && !WarRoom_Up() && !EndGame_Up();
}

bool CMenu_Mgr::On_Left_Down() {
  // The tab is checked before any screen, so a press on it never reaches the screen below.
  if (Console_Tab_Taken()) {
    Toggle_Console();
    return true;
  }
  // Only the first visible screen, in the order simulator, War Room, end game, gets the press.
  if (Simulator_Up()) return m_Simulator.On_Left_Down();
  if (WarRoom_Up()) return m_WarRoom.On_Left_Down();
  if (EndGame_Up()) return m_EndGame.On_Left_Down();
  return false;
}

// A release over the tab is taken without toggling again, so one click toggles once.
bool CMenu_Mgr::On_Left_Up() {
  if (Console_Tab_Taken()) return true;
  if (Simulator_Up()) return m_Simulator.On_Left_Up();
  if (WarRoom_Up()) return m_WarRoom.On_Left_Up();
  if (EndGame_Up()) return m_EndGame.On_Left_Up();
  return false;
}

// The War Room always reports the press as taken. A visible end-game report takes it without being
// told of it.
bool CMenu_Mgr::On_Right_Down() {
  if (WarRoom_Up()) {
    m_WarRoom.On_Right_Down();
    return true;
  }
  return EndGame_Up();
}

// Only the simulator scrolls; with it hidden the wheel goes unused.
bool CMenu_Mgr::On_Mouse_Wheel(int wheel_data) {
  return Simulator_Up() ? m_Simulator.On_Mouse_Wheel(wheel_data) : false;
}

void CMenu_Mgr::On_Arrow_Key(int direction) {
  if (Simulator_Up()) m_Simulator.On_Arrow_Key(direction);
}

void CMenu_Mgr::On_Char(int code, int key_data) {
  // Backquote and tilde toggle the console whenever it is initialised, visible or not, and never
  // reach a screen.
  if (code == '`' || code == '~') {
    if (m_Console.m_Initialised) Toggle_Console();
    return;
  }
  // Unlike Enter, other characters go to the console and to the simulator when both are up.
  if (Console_Up()) m_Console.On_Char(code, key_data);
  if (Simulator_Up()) m_Simulator.On_Char(code, key_data);
}

// ---------------------------------------------------------------------------------------------
// Lighting, ambience, suspend and pause

void CMenu_Mgr::Set_Menu_Lighting(bool on) {
  if (!g_pRenderDevice) return;
  if (on) {
    m_Background_Color = 0x00000020;
    // (0.5, -0.5, 0.5) has length sqrt(0.75), about 0.866, so each component becomes about 0.577
    // and the direction has unit length.
    const float inv = 1.0f / std::sqrt(0.75f);
    LightDesc light{};
    light.Kind = 1;
    light.Vector = CVector3{0.5f * inv, -0.5f * inv, 0.5f * inv};
    light.Diffuse = CColor4{0.84f, 0.804f, 0.78f, 1.2f};
    light.Specular = light.Diffuse;
    light.Attenuation[0] = 1.0f;
    light.Attenuation[1] = 0.0f;
    light.Attenuation[2] = 8.444444e-06f;
    light.Range = 1500.0f;
    g_pRenderDevice->SetLight(0, &light);
    g_pRenderDevice->EnableLight(0, true);
    const CColor4 ambient{0.15f, 0.15f, 0.15f, 0.5f};
    g_pRenderDevice->SetAmbientLight(&ambient);
  } else {
    // Turning the lighting off only blackens the ambient light; light 0 stays enabled, and the
    // background colour keeps the value set when the lighting was turned on.
    g_pRenderDevice->EnableLight(0, true);
    const CColor4 ambient{0.0f, 0.0f, 0.0f, 1.0f};
    g_pRenderDevice->SetAmbientLight(&ambient);
  }
}

void CMenu_Mgr::Play_Ambience() {
  if (!g_pSoundMgr) return;
  const uint32_t id = kAmbience_Sound;
  const float volume = g_Game_State.SoundFX_Volume;
  const uint8_t loop = 1;
  // The sound manager takes the id, the volume from the settings and a loop flag of 1, each by
  // address.
  g_pSoundMgr->Play(&id, &volume, &loop);
}

void CMenu_Mgr::Suspend(bool suspend) {
  const uint32_t ambience = kAmbience_Sound;
  // Suspending terms each initialised screen, turns the menu lighting off, and stops and unloads
  // the ambience. Resuming clears the camera and sim screen effects before initialising each
  // screen not yet up.
  if (suspend) {
    if (m_Grid.m_Initialised) m_Grid.Term();
    if (m_Console.m_Initialised) m_Console.Term();
    if (m_Simulator.m_Initialised) m_Simulator.Term();
    if (m_WarRoom.m_Initialised) m_WarRoom.Term();
    if (m_EndGame.m_Initialised) m_EndGame.Term();
    Set_Menu_Lighting(false);
    if (g_pSoundMgr) {
      g_pSoundMgr->Stop(&ambience);
      g_pSoundMgr->Unload(&ambience);
    }
    m_Suspended = true;
    return;
  }
  g_Camera.Reset_Effects();
  g_Screen_FX_Mgr.Clear_Sim_Effects();
  if (!m_Grid.m_Initialised) m_Grid.Init();
  if (!m_Console.m_Initialised) m_Console.Init();
  if (!m_Simulator.m_Initialised) m_Simulator.Init();
  if (!m_WarRoom.m_Initialised) m_WarRoom.Init();
  if (!m_EndGame.m_Initialised) m_EndGame.Init();
  Set_Menu_Lighting(true);
  // Every resume starts the ambience again; the sample's one voice keeps it from doubling.
  if (g_Game_State.SoundFX_Volume > kSilent_Volume) Play_Ambience();
  m_Suspended = false;
}

void CMenu_Mgr::On_Pause(const bool& paused) {
  // Ignored while suspended and when the state has not changed. m_Last_Pause is not updated while
  // suspended, so a change made then takes effect on the first call after resume.
  if (m_Suspended || paused == m_Last_Pause) return;
  const uint32_t ambience = kAmbience_Sound;
  if (paused) {
    if (g_pSoundMgr) g_pSoundMgr->Stop(&ambience);
  } else if (g_Game_State.SoundFX_Volume > kSilent_Volume) {
    if (g_pSoundMgr) g_pSoundMgr->Stop(&ambience);
    Play_Ambience();
  }
  if (m_Simulator.m_Initialised) m_Simulator.On_Pause(paused);
  m_Last_Pause = paused;
}

// Before a launch: the screens go. The modal dialog is its opener's to close.
void CMenu_Mgr::Close_All() {
  // Suspend(true) runs first, so the screens are termed, the lighting is turned off, and the
  // ambience is stopped and unloaded before the hide calls below.
  Suspend(true);
  m_Console.Show(false, false);
  if (m_Grid.m_Initialised) m_Grid.Set_Mode(0);
  if (m_Console.m_Initialised) m_Console.Show(false, false);
  if (Simulator_Up()) m_Simulator.Show(false);
  if (WarRoom_Up()) m_WarRoom.Show(false);
  if (EndGame_Up()) m_EndGame.Activate(false, false);
}

// ---------------------------------------------------------------------------------------------
// The command dispatcher

void CMenu_Mgr::Command(const int& code, int argument, const int& track_id, const int& music_id) {
  // The cursor clip is refreshed on every command; it is held to the window only while the app is
  // active and mouse capture is enabled.
  Clip_Cursor_To_Window(g_App_Active && g_Game_State.Mouse_Cap_Enable);
  // Codes that change no screen leave the camera alone (a cancelled confirmation during a run).
  const bool changes_screen = code != kCommand_None && code != kCommand_Close && code != kCommand_Quit &&
                              code != kCommand_Close_Popup;
  if (changes_screen) g_Camera.Look_At(CVector3{0.0f, 0.0f, 0.0f}, CVector3{0.0f, 0.0f, 1.0f});
  Run_Action(code, argument, track_id, music_id);
  // When no game mode is set, the action is followed by a switch to menus mode.
  if (g_Game.Get_Mode() == kMode_None) {
    const int menus = kMode_Menus;
    g_Game.Set_Mode(menus, 0, nullptr);
  }
  // Every code except None and Close unpauses, Quit and Close_Popup included.
  if (code != kCommand_None && code != kCommand_Close && g_Game_Paused) Set_Game_Paused(false);
}

void CMenu_Mgr::Build_Popups(int menu) {
  // In menus mode the popups for the given menu are torn down and built again; otherwise only the
  // mode changes here and menu goes unused.
  if (g_Game.Get_Mode() == kMode_Menus) {
    g_Popup_Mgr.Term();
    g_Popup_Mgr.Init(menu);
  } else {
    const int menus = kMode_Menus;
    g_Game.Set_Mode(menus, 0, nullptr);
  }
}

void CMenu_Mgr::Show_Only(int screen, bool success) {
  // The console is initialised first so it can be hidden. Exactly one of the three screens is then
  // shown, and success reaches the end game only when it is the one shown.
  if (!m_Console.m_Initialised) m_Console.Init();
  m_Console.Show(false, false);
  m_Simulator.Show(screen == kScreen_Simulator);
  m_WarRoom.Show(screen == kScreen_WarRoom);
  m_EndGame.Activate(screen == kScreen_EndGame, screen == kScreen_EndGame && success);
}

void CMenu_Mgr::Start_WarRoom() {
  // A stored region from 1 to 8 is kept. Otherwise one is drawn: a Random() of 20000 gives 20000 *
  // 8 / 32768 = 4, so region 5. Anything outside 1 to 8 becomes 1, and the result is stored for
  // later starts.
  int region = g_WarRoom_Target_Region;
  if (region <= 0 || region > 8) {
    region = 1 + plat::Random() * 8 / 32768;
    if (region < 1 || region > 8) region = 1;
  }
  g_WarRoom_Target_Region = region;
  g_WarRoom_Sim.Init(region);
}

void CMenu_Mgr::Run_Action(int code, int argument, int track_id, int music_id) {
  // Each screen code resumes the menus before building popups and setting the grid mode: 1 for the
  // console, 2 for the simulator, 0 for the War Room, and 3 or 4 for a failed or successful
  // mission end. None, Close and any unknown code do nothing here.
  switch (code) {
    case kCommand_Console:
      Suspend(false);
      // Leaving for the console or simulator clears the War Room region. The War Room case starts
      // its sim only when it is not initialised, so the region chosen persists while the sim stays
      // initialised.
      if (g_WarRoom_Sim.m_Initialised) g_WarRoom_Sim.Clear_Region();
      Build_Popups(0);
      m_Grid.Set_Mode(1);
      m_Console.Show(true, false);
      // The console opens over whatever else is visible, except the simulator, which is hidden.
      if (Simulator_Up()) m_Simulator.Show(false);
      break;
    case kCommand_Simulator:
      Suspend(false);
      if (g_WarRoom_Sim.m_Initialised) g_WarRoom_Sim.Clear_Region();
      Build_Popups(0);
      // Only tabs 1 to 5 are requested; any other argument keeps the previous request.
      if (argument >= 1 && argument <= 5) m_Simulator.m_Requested_Tab = argument;
      m_Grid.Set_Mode(2);
      Show_Only(kScreen_Simulator, false);
      break;
    case kCommand_WarRoom:
      Suspend(false);
      if (!g_WarRoom_Sim.m_Initialised) Start_WarRoom();
      Build_Popups(1);
      m_Grid.Set_Mode(0);
      Show_Only(kScreen_WarRoom, false);
      break;
    case kCommand_End_Mission:
      Suspend(false);
      Build_Popups(1);
      // A nonzero argument marks success: grid mode 4, with the report shown as a success.
      m_Grid.Set_Mode(argument != 0 ? 4 : 3);
      Show_Only(kScreen_EndGame, argument != 0);
      break;
    case kCommand_Launch_Training:
    case kCommand_Launch_Site:
      Launch(code, argument, track_id, music_id);
      break;
    case kCommand_Quit:
      // Posts WM_QUIT, which ends the message loop.
      PostQuitMessage(0);
      break;
    case kCommand_Close_Popup:
      g_Popup_Mgr.Close_All(false);
      break;
    default:
      break;
  }
}

// Static and reads no manager state. The descriptor is reset first, so every field not set below
// keeps its default. Site launches get WarRoom flags, brain kind 2 and site textures; training
// launches get Training flags, brain kind 1 and training textures.
bool CMenu_Mgr::Build_Sim_Desc(int code, int variant, uint32_t track_id, uint32_t music_id, CSim_Desc& desc) {
  if (variant < 0 || variant > 3) return false;
  const bool site = code == kCommand_Launch_Site;
  // A site simulation in variant 0 borrows the colours of variant 2.
  const Environment& look = kEnvironments[variant];
  const Environment& colors = (site && variant == 0) ? kEnvironments[2] : look;
  desc = CSim_Desc();
  desc.environment_variant = variant;
  desc.mode_flags = site ? kSim_Flags_WarRoom : kSim_Flags_Training;
  desc.brain_kind = site ? 2 : 1;
  desc.gravity.Set(0.0f, -150.0f, 0.0f);
  desc.clear_color = colors.clear_color;
  desc.view_distance_factor = -1.0f;
  desc.camera_position.Set(800.0f, 1500.0f, -500.0f);
  desc.camera_target.Set(800.0f, 900.0f, 1000.0f);
  desc.track_file_id = track_id;
  desc.music_id = music_id;
  CWorld_Desc& world = desc.world_desc;
  world.world_id = look.world_id;
  world.world_flags = kWorld_Mirror_Walls;
  world.ambient_color = colors.ambient;
  world.light_color = colors.light_color;
  // (0.5, -0.5, 0.3) has a squared length of 0.59, so the factor is about 1.302 and the direction
  // becomes about (0.651, -0.651, 0.391), with x negated for variant 1.
  const float inv_length = 1.0f / std::sqrt(0.59f);
  world.light_direction.Set((variant == 1 ? -0.5f : 0.5f) * inv_length, -0.5f * inv_length, 0.3f * inv_length);
  const uint32_t* textures = site ? look.site_textures : look.training_textures;
  for (int i = 0; i < 3; ++i) world.texture_ids[i] = textures[i];
  // The same scales apply to every variant and to both launch codes.
  const float scales[4] = {0.65f, 0.65f, 1.15f, 0.95f};
  for (int i = 0; i < 4; ++i) world.texture_scales[i] = scales[i];
  return true;
}

// A variant outside 0-3 launches nothing: the menus stay as they are.
void CMenu_Mgr::Launch(int code, int variant, int track_id, int music_id) {
  CSim_Desc desc;
  if (!Build_Sim_Desc(code, variant, static_cast<uint32_t>(track_id), static_cast<uint32_t>(music_id), desc)) return;
  // A dialog still open over the menus (a finished run's summary, a message) would stay over
  // the new run and hold its input: a launch closes it with the screens.
  if (g_Modal_Dlg.Is_Open()) g_Modal_Dlg.Term();
  Close_All();
  // Taken from the console after the screens close; Build_Sim_Desc leaves these at their defaults.
  desc.user_name = m_Console.m_User_Name;
  desc.access_level = m_Console.Get_Access_Level();
  const int mode = kMode_Simulation;
  // brain_kind travels as the mode argument: 1 for training, 2 for a site.
  g_Game.Set_Mode(mode, static_cast<unsigned>(desc.brain_kind), &desc);
}

// ---------------------------------------------------------------------------------------------
// Frame

void CMenu_Mgr::Update(float step) {
  // Each part updates only while initialised: the simulator only while m_Anim_State is nonzero,
  // the War Room screen only while m_Page is nonzero, and the end game only while visible.
  if (m_Grid.m_Initialised) m_Grid.Update(step);
  if (m_Console.m_Initialised) m_Console.Frame(step);
  if (m_Simulator.m_Initialised && m_Simulator.m_Anim_State != 0) m_Simulator.Update(step);
  if (m_WarRoom.m_Initialised && m_WarRoom.m_Page != 0) m_WarRoom.Update(step);
  if (EndGame_Up()) m_EndGame.Update(step);
  // The War Room sim's timers advance whenever it is initialised, even with its screen hidden.
  if (g_WarRoom_Sim.m_Initialised) g_WarRoom_Sim.Update_Timers(step);
}

void CMenu_Mgr::Render(const CFrame_Info& frame) {
  // The grid draws first as the backdrop, then the simulator. After that only one of the War Room,
  // end game or console draws, so the console is hidden behind either of the others.
  if (m_Grid.m_Initialised) m_Grid.Render(frame);
  if (m_Simulator.m_Initialised && m_Simulator.m_Anim_State != 0) m_Simulator.Render(frame);
  if (m_WarRoom.m_Initialised && m_WarRoom.m_Page != 0)
    m_WarRoom.Render(frame);
  else if (EndGame_Up())
    m_EndGame.Render(frame);
  else if (m_Console.m_Initialised)
    m_Console.Render(frame);
  // Resets the render states the screens set, so they do not carry over into whatever draws next.
  if (g_pRenderDevice) g_pRenderDevice->ResetRenderStates();
}

CVector3 CMenu_Mgr::Scene_Point(int index) const {
  if (!m_Grid.m_Initialised) return CVector3{0.0f, 0.0f, 0.0f};
  switch (index) {
    case 0: return m_Grid.m_Origin;
    case 1: return m_Grid.m_Across;
    case 2: return m_Grid.m_Down;
    default: return CVector3{0.0f, 0.0f, 0.0f};
  }
}
