/*
 * Loads a render style resource from a stream and keeps it as a material, a clip mode, parameters
 * and up to kMaxStylePasses passes, falling back to a single default pass when loading fails. Each
 * pass holds a descriptor, an optional shader block, the shader code bytes and the device shader
 * handles built from them. A stream holds several alternatives: each is read in turn, its shaders
 * are built and its passes are checked against the device caps, and the first that passes all of
 * this is kept. Parameters are keyed entries that route a vector, colour or float either into a
 * pass's texture factor bytes or into a shader constant of its block. Memory for passes and shader
 * blocks is added to the resource's size only while the resource is managed, and the render state
 * manager is told to forget the style whenever its shaders change or it is destroyed.
 */
#include "runtime/src/render/sys/pc/d3d_renderstyle.h"

#include <cstdio>
#include <cstring>

#include "platform/d3d/d3d8.h"
#include "platform/system/memory.h"
#include "runtime/src/core/streams.h"
#include "runtime/src/libksresource/ksresourcemgr.h"
#include "runtime/src/render/sys/pc/d3d_device.h"
#include "runtime/src/render/sys/pc/render_cvars.h"
#include "runtime/src/render/sys/pc/renderstatemgr.h"

namespace {

constexpr uint8_t kStyleMagic = 5;
constexpr uint16_t kStyleVersion = 3;
constexpr uint32_t kStyleHeaderSize = 20;
// Both LoadFromStream and Expansion_Bound refuse a first count above this.
constexpr uint32_t kMaxStyleField1 = 1000000;
// ReadAlternative subtracts this bias from the stored parameter field.
constexpr uint32_t kParamCountBias = 2;
// SetParams reads exactly this many entries, starting at offset 4 of the description.
constexpr int kParamDescEntries = 10;

// A zero length succeeds without calling Read, so zero parameters or an empty code block never
// touch the stream.
bool ReadExact(CStream* stream, void* buffer, uint32_t length) {
  return length == 0 || stream->Read(buffer, length) == length;
}

bool ReadU32(CStream* stream, uint32_t* value) { return ReadExact(stream, value, sizeof(*value)); }

bool ReadCode(CStream* stream, std::vector<uint8_t>* code) {
  uint32_t size = 0;
  // The size is checked against the cap before assign, so a damaged size word cannot make it
  // allocate more than kMaxShaderCodeSize bytes.
  if (!ReadU32(stream, &size) || size > kMaxShaderCodeSize) return false;
  code->assign(size, 0);
  return ReadExact(stream, code->data(), size);
}

void SetIdentity(float m[16]) {
  std::memset(m, 0, 16 * sizeof(float));
  m[0] = m[5] = m[10] = m[15] = 1.0f;
}

// Scales a 0..1 channel to a byte, truncating toward zero: 0.5 gives 127.5, then 127 (0x7F), and
// 1.0 gives 0xFF.
uint32_t ByteOf(float value) { return static_cast<uint32_t>(static_cast<int32_t>(value * 255.0f)) & 0xFFu; }

// Bit positions of the texture factor's channels by parameter kind 2-5: alpha, red, green, blue.
constexpr int kFactorShift[4] = {24, 16, 8, 0};

// Replaces one byte of the factor and keeps the others: factor 0x80808080 with shift 16 and value
// 1.0 becomes 0x80FF8080.
void PutFactorByte(uint32_t* factor, int shift, float value) {
  *factor = (*factor & ~(0xFFu << shift)) | (ByteOf(value) << shift);
}

// The most bytes one alternative reads: its words, every parameter, the material and the
// pass count; its passes each with a shader block and every code at its cap; and the pass
// read past the cap before it is refused.
constexpr uint64_t Max_Pass_Bytes() {
  // The shader block costs its size minus one, because ReadPass skips its byte 3. The five codes
  // (four vertex, one pixel) each add a 4-byte size word plus the cap.
  return sizeof(RenderPassDesc) + 1 + (sizeof(PassShaderDesc) - 1) + 5 * (4 + uint64_t{kMaxShaderCodeSize});
}

constexpr uint64_t Max_Alternative_Bytes() {
  return 8 + uint64_t{kMaxStyleParams} * sizeof(RenderStyleParam) + sizeof(RenderStyleMaterial) + 4 +
         kMaxStylePasses * Max_Pass_Bytes() + sizeof(RenderPassDesc) + 1;
}

}  // namespace

// Maps a style's texture operation index 0-13 to a D3D operation, for example 3 to
// D3DTOP_MODULATE. Out-of-range indexes give D3DTOP_DISABLE.
uint32_t StyleTextureOp(uint32_t op) {
  static const uint32_t kOps[] = {D3DTOP_DISABLE,         D3DTOP_SELECTARG1,       D3DTOP_SELECTARG2,
                                  D3DTOP_MODULATE,        D3DTOP_MODULATE2X,       D3DTOP_BLENDDIFFUSEALPHA,
                                  D3DTOP_BLENDTEXTUREALPHA, D3DTOP_BLENDCURRENTALPHA, D3DTOP_BLENDFACTORALPHA,
                                  D3DTOP_ADD,             D3DTOP_ADDSIGNED,        D3DTOP_DOTPRODUCT3,
                                  D3DTOP_BUMPENVMAP,      D3DTOP_BUMPENVMAPLUMINANCE};
  return op < std::size(kOps) ? kOps[op] : D3DTOP_DISABLE;
}

// Alpha uses a shorter table, so the same index can mean another operation than in StyleTextureOp:
// 4 is D3DTOP_BLENDCURRENTALPHA here.
uint32_t StyleAlphaOp(uint32_t op) {
  static const uint32_t kOps[] = {D3DTOP_DISABLE,           D3DTOP_SELECTARG1,       D3DTOP_SELECTARG2,
                                  D3DTOP_MODULATE,          D3DTOP_BLENDCURRENTALPHA, D3DTOP_BLENDFACTORALPHA,
                                  D3DTOP_ADD};
  return op < std::size(kOps) ? kOps[op] : D3DTOP_DISABLE;
}

uint32_t StyleTextureArg(uint32_t arg) {
  static const uint32_t kArgs[] = {D3DTA_CURRENT, D3DTA_DIFFUSE, D3DTA_TEXTURE, D3DTA_TFACTOR};
  // Index 2 is D3DTA_TEXTURE, which is what SetDefaults means by "texture". Out-of-range indexes
  // give D3DTA_CURRENT.
  return arg < std::size(kArgs) ? kArgs[arg] : D3DTA_CURRENT;
}

// ---------------------------------------------------------------------------------------------

CD3DRenderStyle::CD3DRenderStyle() {
  // Every material colour starts black with alpha 1 until Load sets the material or falls back to
  // defaults.
  m_Material.Ambient = m_Material.Diffuse = m_Material.Emissive = m_Material.Specular = {0, 0, 0, 1};
}

CD3DRenderStyle::~CD3DRenderStyle() {
  // Removing the passes deletes their device shaders. The state manager is then told to drop any
  // reference it holds to this style.
  ClearPasses();
  if (g_pRenderStateMgr != nullptr) g_pRenderStateMgr->InvalidateStyle(this);
}

void* CD3DRenderStyle::operator new(std::size_t size) {
  // This throwing form turns a null from Counted_Alloc into std::bad_alloc; the nothrow form below
  // passes the null on.
  void* block = Counted_Alloc(size);
  if (block == nullptr) throw std::bad_alloc();
  return block;
}

void* CD3DRenderStyle::operator new(std::size_t size, const std::nothrow_t&) noexcept { return Counted_Alloc(size); }

void CD3DRenderStyle::operator delete(void* block) noexcept { Counted_Free(block); }

void CD3DRenderStyle::operator delete(void* block, const std::nothrow_t&) noexcept { Counted_Free(block); }

void CD3DRenderStyle::CountMemory(int64_t bytes) {
  // Nothing is counted unless m_Managed is set. The sum is cast back to 32 bits.
  if (m_Managed) m_Tracked_Memory = static_cast<uint32_t>(static_cast<int64_t>(m_Tracked_Memory) + bytes);
}

bool CD3DRenderStyle::Load(CStream* stream, uint32_t* /*size*/) {
  // Load always reports success: with no stream, or when no alternative loads, the style becomes
  // the default single pass. The size argument is ignored.
  if (stream == nullptr || !LoadFromStream(stream)) SetDefaults();
  m_Loaded = 1;
  return true;
}

void CD3DRenderStyle::Free() {
  // Material and clip mode are kept; only the user byte, parameters and passes go.
  m_pUserByte.reset();
  m_Params.clear();
  ClearPasses();
  m_Loaded = 0;
}

void CD3DRenderStyle::GetMaterial(RenderStyleMaterial* material) const {
  if (material != nullptr) *material = m_Material;
}

CD3DRenderStyle::Pass* CD3DRenderStyle::PassAt(uint32_t index) const {
  // Every pass accessor goes through this, so an out-of-range index gives null there and false
  // from the callers.
  return index < m_Passes.size() ? m_Passes[index].get() : nullptr;
}

bool CD3DRenderStyle::AddPass(const RenderPassDesc& desc) {
  // ReadPass relies on this refusal to fail an alternative with too many passes. Only sizeof(Pass)
  // is counted, not its code bytes.
  if (m_Passes.size() >= kMaxStylePasses) return false;
  auto pass = std::make_unique<Pass>();
  pass->Desc = desc;
  m_Passes.push_back(std::move(pass));
  CountMemory(sizeof(Pass));
  return true;
}

bool CD3DRenderStyle::RemovePass(uint32_t index) {
  Pass* pass = PassAt(index);
  if (pass == nullptr) return false;
  // The shader is cleared first, so device shaders are deleted and the block is uncounted while
  // the pass can still be reached. The erase then shifts later passes down one index.
  SetPassShader(index, nullptr);
  m_Passes.erase(m_Passes.begin() + index);
  CountMemory(-static_cast<int64_t>(sizeof(Pass)));
  return true;
}

bool CD3DRenderStyle::SetPass(uint32_t index, const RenderPassDesc& desc) {
  Pass* pass = PassAt(index);
  if (pass == nullptr) return false;
  // Only the descriptor changes; the shader block, code and handles stay as they were.
  pass->Desc = desc;
  return true;
}

void CD3DRenderStyle::Rebuild() {
  // Does nothing but invalidate the style in the state manager; passes and shaders stay as they
  // are.
  if (g_pRenderStateMgr != nullptr) g_pRenderStateMgr->InvalidateStyle(this);
}

bool CD3DRenderStyle::GetPass(uint32_t index, RenderPassDesc* desc) const {
  const Pass* pass = PassAt(index);
  if (pass == nullptr || desc == nullptr) return false;
  *desc = pass->Desc;
  return true;
}

void CD3DRenderStyle::ClearPasses() {
  while (!m_Passes.empty()) RemovePass(static_cast<uint32_t>(m_Passes.size() - 1));
}

bool CD3DRenderStyle::SetUserByte(uint8_t value) {
  // The byte is allocated on first use. GetUserByte returns false until then, and again after Free
  // or SetDefaults resets it.
  if (!m_pUserByte) m_pUserByte = std::make_unique<uint8_t>();
  *m_pUserByte = value;
  return true;
}

bool CD3DRenderStyle::GetUserByte(uint8_t* value) const {
  if (!m_pUserByte || value == nullptr) return false;
  *value = *m_pUserByte;
  return true;
}

void CD3DRenderStyle::DeletePassShaders(Pass& pass) {
  IDirect3DDevice8* device = g_pDirect3DDevice;
  for (uint32_t& handle : pass.VertexShaders) {
    if (handle == 0) continue;
    // A bound vertex shader is replaced by a fixed-function format before deletion, so the state
    // manager does not keep a deleted handle.
    if (g_pRenderStateMgr != nullptr && g_pRenderStateMgr->GetVertexShader() == handle)
      g_pRenderStateMgr->SetVertexShader(D3DFVF_XYZ | D3DFVF_NORMAL);
    if (device != nullptr) device->DeleteVertexShader(handle);
    // Zeroing each handle makes a repeated call a no-op. The code bytes stay, so BuildPassShaders
    // can create the shader again.
    handle = 0;
  }
  if (pass.PixelShader != 0) {
    if (g_pRenderStateMgr != nullptr && g_pRenderStateMgr->GetPixelShader() == pass.PixelShader)
      g_pRenderStateMgr->SetPixelShader(0);
    if (device != nullptr) device->DeletePixelShader(pass.PixelShader);
    pass.PixelShader = 0;
  }
}

bool CD3DRenderStyle::SetPassShader(uint32_t index, const PassShaderDesc* block) {
  Pass* pass = PassAt(index);
  if (pass == nullptr) return false;
  // A null block deletes handles, code and block and uncounts the block. A non-null block is
  // copied over the existing one, which is allocated and counted only once, and any code already
  // held is kept.
  if (block == nullptr) {
    DeletePassShaders(*pass);
    for (auto& code : pass->VertexCode) code.clear();
    pass->PixelCode.clear();
    if (pass->Shader) CountMemory(-static_cast<int64_t>(sizeof(PassShaderDesc)));
    pass->Shader.reset();
    return true;
  }
  if (!pass->Shader) {
    pass->Shader = std::make_unique<PassShaderDesc>();
    CountMemory(sizeof(PassShaderDesc));
  }
  *pass->Shader = *block;
  return true;
}

bool CD3DRenderStyle::GetPassShader(uint32_t index, PassShaderDesc* block) const {
  const Pass* pass = PassAt(index);
  if (pass == nullptr || !pass->Shader || block == nullptr) return false;
  *block = *pass->Shader;
  return true;
}

// --- parameters ---

const RenderStyleParam* CD3DRenderStyle::FindParam(uint32_t key) const {
  // Linear search, and the first entry with a matching key wins.
  for (const RenderStyleParam& p : m_Params)
    if (p.Key == key) return &p;
  return nullptr;
}

float* CD3DRenderStyle::ParamVector(const RenderStyleParam& param) const {
  Pass* pass = PassAt(param.Pass);
  if (pass == nullptr || !pass->Shader) return nullptr;
  PassShaderDesc& s = *pass->Shader;
  switch (param.Target) {
    // Targets 2-4 choose vertex constants 0-2 and targets 5-6 pixel constants 0-1; target 4, for
    // example, gives VertexConstants[2].
    case 2: case 3: case 4: return s.VertexConstants[param.Target - 2].Value;
    case 5: case 6: return s.PixelConstants[param.Target - 5].Value;
    default: return nullptr;
  }
}

bool CD3DRenderStyle::SetParamVector(uint32_t key, const float value[4]) {
  const RenderStyleParam* p = FindParam(key);
  if (p == nullptr || value == nullptr || p->Kind != 0 || PassAt(p->Pass) == nullptr) return false;
  // Target 1 fills all four factor bytes in alpha, red, green, blue order from value[0..3], so {1,
  // 0.5, 0, 0} gives 0xFF7F0000.
  if (p->Target == 1) {
    uint32_t& factor = PassAt(p->Pass)->Desc.TextureFactor;
    for (int i = 0; i < 4; ++i) PutFactorByte(&factor, kFactorShift[i], value[i]);
    return true;
  }
  float* target = ParamVector(*p);
  if (target == nullptr) return false;
  std::memcpy(target, value, 4 * sizeof(float));
  return true;
}

bool CD3DRenderStyle::SetParamColour(uint32_t key, const float colour[4]) {
  const RenderStyleParam* p = FindParam(key);
  if (p == nullptr || colour == nullptr || p->Kind != 1 || PassAt(p->Pass) == nullptr) return false;
  if (p->Target == 1) {
    uint32_t& factor = PassAt(p->Pass)->Desc.TextureFactor;
    // Only the red, green and blue bytes take colour[0..2] and the alpha byte is kept. For a
    // constant target, however, all four floats are copied, colour[3] included.
    for (int i = 0; i < 3; ++i) PutFactorByte(&factor, kFactorShift[i + 1], colour[i]);
    return true;
  }
  float* target = ParamVector(*p);
  if (target == nullptr) return false;
  std::memcpy(target, colour, 4 * sizeof(float));
  return true;
}

bool CD3DRenderStyle::SetParamFloat(uint32_t key, float value) {
  const RenderStyleParam* p = FindParam(key);
  // Kinds 2-5 pick one channel: kind 2 is the alpha byte (shift 24) or component 0, and kind 5 is
  // the blue byte or component 3.
  if (p == nullptr || p->Kind < 2 || p->Kind > 5 || PassAt(p->Pass) == nullptr) return false;
  if (p->Target == 1) {
    PutFactorByte(&PassAt(p->Pass)->Desc.TextureFactor, kFactorShift[p->Kind - 2], value);
    return true;
  }
  float* target = ParamVector(*p);
  if (target == nullptr) return false;
  target[p->Kind - 2] = value;
  return true;
}

void CD3DRenderStyle::SetParams(const void* description) {
  // The list is cleared first, so a null description or a zero first byte leaves the style without
  // parameters.
  m_Params.clear();
  if (description == nullptr) return;
  const auto* bytes = static_cast<const uint8_t*>(description);
  if (bytes[0] == 0) return;
  for (int i = 0; i < kParamDescEntries; ++i) {
    RenderStyleParam p;
    std::memcpy(&p, bytes + 4 + i * sizeof(RenderStyleParam), sizeof(p));
    // An entry is kept only when the low byte of its key and its target are both nonzero.
    if ((p.Key & 0xFFu) != 0 && p.Target != 0) m_Params.push_back(p);
  }
}

int32_t CD3DRenderStyle::FindParamPass(uint32_t key) const {
  const RenderStyleParam* p = FindParam(key);
  // -1 means no parameter has this key.
  return p != nullptr ? static_cast<int32_t>(p->Pass) : -1;
}

void CD3DRenderStyle::GetParam(uint32_t index, RenderStyleParam* param) const {
  if (param == nullptr) return;
  *param = index < m_Params.size() ? m_Params[index] : RenderStyleParam{};
}

// --- loading ---

bool CD3DRenderStyle::LoadFromStream(CStream* stream) {
  if (stream == nullptr) return false;
  uint8_t header[kStyleHeaderSize];
  if (!ReadExact(stream, header, sizeof(header))) return false;
  uint16_t version = 0;
  // The version is bytes 2-3 of the header. Expansion_Bound reads the same bytes as a
  // little-endian value.
  std::memcpy(&version, header + 2, sizeof(version));
  if (header[0] != kStyleMagic || version != kStyleVersion) return false;
  uint32_t field1 = 0, alternatives = 0;
  if (!ReadU32(stream, &field1) || field1 > kMaxStyleField1) return false;
  if (!ReadU32(stream, &alternatives) || alternatives > kMaxStyleAlternatives) return false;
  // Each alternative replaces the parameters and passes read by the one before. The first whose
  // shaders build and whose passes validate is kept, and a read failure ends the search, since the
  // stream position is then unknown.
  for (uint32_t i = 0; i < alternatives; ++i) {
    if (!ReadAlternative(stream)) break;
    if (CreateShaders() && ValidatePasses()) return true;
  }
  // With no alternative accepted (zero alternatives included), device states are reset, and Load
  // then applies the defaults.
  if (g_pD3DDevice != nullptr) g_pD3DDevice->SetDefaultDeviceStates();
  return false;
}

RezExpansionBound CD3DRenderStyle::Expansion_Bound(const uint8_t* head, size_t length) {
  // Bytes not yet present are taken as matching, so a short head is judged only on what it holds.
  const bool magic = length < 1 || head[0] == kStyleMagic;
  const bool version = length < 4 || (head[2] | (head[3] << 8)) == kStyleVersion;
  if (!magic || !version) return RezExpansionBound::Holds(kStyleHeaderSize, "render style header of another kind");
  constexpr size_t kCounts = kStyleHeaderSize + 8;
  // The two counts end at byte 28, and the bound needs both of them.
  if (length < kCounts) return RezExpansionBound::Need_More();
  uint32_t field1 = 0;
  uint32_t alternatives = 0;
  std::memcpy(&field1, head + kStyleHeaderSize, 4);
  std::memcpy(&alternatives, head + kStyleHeaderSize + 4, 4);
  if (field1 > kMaxStyleField1 || alternatives > kMaxStyleAlternatives) {
    return RezExpansionBound::Holds(kCounts, "render style header with counts out of range");
  }
  // Each alternative is bounded at its largest possible size; for example, 2 alternatives give 28
  // + 2 * Max_Alternative_Bytes().
  const uint64_t bytes = kCounts + alternatives * Max_Alternative_Bytes();
  char what[96];
  std::snprintf(what, sizeof what, "render style of %u alternative(s) (at most %llu bytes)", alternatives,
                static_cast<unsigned long long>(bytes));
  return RezExpansionBound::Holds(bytes, what);
}

bool CD3DRenderStyle::ReadAlternative(CStream* stream) {
  uint32_t unused = 0, param_field = 0, pass_count = 0;
  if (!ReadU32(stream, &unused)) return false;
  // Clip mode and parameters are reset before anything can fail, so a refused alternative leaves
  // the style partly read.
  m_ClipMode = 2;
  m_Params.clear();
  // The field carries the count plus 2; anything below 2 or beyond the cap is damage.
  if (!ReadU32(stream, &param_field) || param_field < kParamCountBias) return false;
  // A field of 5 means 3 parameters; a field of 0 or 1 is refused before this subtraction could
  // wrap.
  const uint32_t param_count = param_field - kParamCountBias;
  if (param_count > kMaxStyleParams) return false;
  m_Params.resize(param_count);
  if (!ReadExact(stream, m_Params.data(), param_count * static_cast<uint32_t>(sizeof(RenderStyleParam)))) return false;
  if (!ReadExact(stream, &m_Material, sizeof(m_Material))) return false;
  // The passes of the previous alternative are dropped before this one's passes are added.
  ClearPasses();
  if (!ReadU32(stream, &pass_count)) return false;
  for (uint32_t p = 0; p < pass_count; ++p)
    if (!ReadPass(stream)) return false;
  return true;
}

bool CD3DRenderStyle::ReadPass(CStream* stream) {
  RenderPassDesc desc;
  uint8_t has_shader = 0;
  if (!ReadExact(stream, &desc, sizeof(desc)) || !ReadExact(stream, &has_shader, 1)) return false;
  // A pass beyond kMaxStylePasses is refused here, after its descriptor and flag byte were read.
  if (!AddPass(desc)) return false;
  if (has_shader == 0) return true;
  PassShaderDesc block{};
  auto* raw = reinterpret_cast<uint8_t*>(&block);
  // Bytes 0-2 and then byte 4 onward are read, so byte 3 of the block stays zero from
  // value-initialisation.
  if (!ReadExact(stream, raw, 3) || !ReadExact(stream, raw + 4, sizeof(block) - 4)) return false;
  const uint32_t index = GetPassCount() - 1;
  if (!SetPassShader(index, &block)) return false;
  Pass& pass = *m_Passes[index];
  // The codes follow in a fixed order: four vertex codes when the block has vertex shaders, then
  // one pixel code.
  if (block.HasVertexShaders)
    for (auto& code : pass.VertexCode)
      if (!ReadCode(stream, &code)) return false;
  if (block.HasPixelShader && !ReadCode(stream, &pass.PixelCode)) return false;
  return true;
}

void CD3DRenderStyle::SetDefaults() {
  m_Material.Ambient = m_Material.Diffuse = {1, 1, 1, 1};
  m_Material.Emissive = m_Material.Specular = {0, 0, 0, 0};
  m_Material.Spare0 = m_Material.Spare1 = m_Material.Spare2 = m_Material.Spare3 = 0.0f;
  m_Material.SpecularPower = 20.0f;
  m_ClipMode = 2;
  ClearPasses();
  // Value-initialised, so each field not set below is zero; for stages 1 and up the operations
  // stay 0, which maps to D3DTOP_DISABLE.
  RenderPassDesc pass{};
  for (int s = 0; s < kStyleStages; ++s) {
    TextureStageDesc& st = pass.Stages[s];
    st.ColorArg1 = st.AlphaArg1 = 2;  // texture
    st.ColorArg2 = st.AlphaArg2 = 0;  // current
    st.AddressU = st.AddressV = 0;
    st.Filter = 2;
    SetIdentity(st.Matrix);
  }
  TextureStageDesc& s0 = pass.Stages[0];
  s0.TextureSource = 1;
  s0.ColorOp = s0.AlphaOp = 3;  // modulate
  s0.ColorArg2 = s0.AlphaArg2 = 1;  // diffuse
  pass.CullMode = 1;
  // Each channel of the factor is 0x80.
  pass.TextureFactor = 0x80808080u;
  pass.AlphaRef = 128;
  pass.Lighting = 1;
  pass.FillMode = 1;
  pass.BumpStage = 1;
  pass.BumpScale = 1.0f;
  AddPass(pass);
  m_pUserByte.reset();
  m_Params.clear();
}

bool CD3DRenderStyle::CopyFrom(const CD3DRenderStyle& other) {
  m_ClipMode = other.m_ClipMode;
  m_Material = other.m_Material;
  // Passes are appended to any already held, and parameters and the user byte are not copied. The
  // new passes have no device handles, so shaders must still be created.
  for (const auto& source : other.m_Passes) {
    if (!AddPass(source->Desc)) return false;
    Pass& pass = *m_Passes.back();
    if (source->Shader) SetPassShader(GetPassCount() - 1, source->Shader.get());
    for (int v = 0; v < 4; ++v) pass.VertexCode[v] = source->VertexCode[v];
    pass.PixelCode = source->PixelCode;
  }
  return true;
}

// --- shaders and validation ---

void CD3DRenderStyle::ReleaseShaders() {
  // Only device handles go; blocks and code stay, so CreateShaders can build them again.
  for (auto& pass : m_Passes) DeletePassShaders(*pass);
}

bool CD3DRenderStyle::CreateShaders() {
  if (g_pRenderStateMgr != nullptr) g_pRenderStateMgr->InvalidateStyle(this);
  bool needed = false;
  for (const auto& pass : m_Passes) {
    if (!pass->Shader) continue;
    // A build is needed only when some pass has a block but lacks a handle; BuildShaders then
    // rebuilds every pass.
    if (pass->Shader->HasVertexShaders && pass->VertexShaders[0] == 0) needed = true;
    if (pass->Shader->HasPixelShader && pass->PixelShader == 0) needed = true;
  }
  return !needed || BuildShaders();
}

bool CD3DRenderStyle::BuildShaders() {
  for (auto& pass : m_Passes)
    if (!BuildPassShaders(*pass)) return false;
  return true;
}

std::vector<uint32_t> BuildVertexDeclaration(const PassShaderDesc& block, int variant) {
  std::vector<uint32_t> decl;
  // element indexes a vertex element and stream one of the four streams.
  auto has = [&](int element, int stream) { return block.StreamElements[element][stream] != 0; };
  for (int j = 0; j < 4; ++j) {
    bool any = block.TexCoordSets[j] != 0;
    for (int e = 0; e < 10; ++e) any = any || has(e, j);
    // A stream is declared when it has texture coordinate sets or any of the ten elements.
    if (!any) continue;
    decl.push_back(D3DVSD_STREAM(j));
    uint32_t reg = 0;
    if (has(kElemPosition, j)) decl.push_back(D3DVSD_REG(reg++, D3DVSDT_FLOAT3));
    // Blend variants 1-3 add weights of 1 to 3 floats (D3DVSDT_FLOAT1 plus variant - 1, so variant
    // 2 gives FLOAT2) and UBYTE4 indices after the position on stream 0 only.
    if (j == 0 && variant >= 1 && variant <= 3) {
      decl.push_back(D3DVSD_REG(reg++, static_cast<DWORD>(D3DVSDT_FLOAT1 + variant - 1)));
      decl.push_back(D3DVSD_REG(reg++, D3DVSDT_UBYTE4));
    }
    if (has(kElemNormal, j)) decl.push_back(D3DVSD_REG(reg++, D3DVSDT_FLOAT3));
    if (has(kElemTexCoords, j))
      for (uint32_t t = 0; t < block.TexCoordSets[j] && t < 8; ++t) decl.push_back(D3DVSD_REG(reg++, D3DVSDT_FLOAT2));
    if (has(kElemFloat3, j)) decl.push_back(D3DVSD_REG(reg++, D3DVSDT_FLOAT3));
    // Each optional group emits at most one register, of the first size present among its three
    // elements.
    for (int first : {kElemOpt1A, kElemOpt1B}) {
      if (has(first, j)) decl.push_back(D3DVSD_REG(reg++, D3DVSDT_FLOAT1));
      else if (has(first + 1, j)) decl.push_back(D3DVSD_REG(reg++, D3DVSDT_FLOAT3));
      else if (has(first + 2, j)) decl.push_back(D3DVSD_REG(reg++, D3DVSDT_FLOAT4));
    }
  }
  decl.push_back(D3DVSD_END());
  return decl;
}

bool CD3DRenderStyle::BuildPassShaders(Pass& pass) {
  IDirect3DDevice8* device = g_pDirect3DDevice;
  if (device == nullptr) return false;
  const PassShaderDesc* block = pass.Shader.get();
  // Old handles are deleted first, so a failed rebuild leaves only the variants created before the
  // failure.
  DeletePassShaders(pass);
  for (int v = 0; v < 4; ++v) {
    // Variant 0 is built whenever the block has vertex shaders; variants 1-3 only when
    // AllBlendVariants is set.
    if (block == nullptr || !block->HasVertexShaders || (!block->AllBlendVariants && v != 0)) continue;
    const std::vector<uint32_t> decl = BuildVertexDeclaration(*block, v);
    const D3DCAPS8& caps = g_pD3DDevice->GetCaps();
    // Software processing is chosen when the cvar forces it, when the device lacks vertex shader
    // 1.0, or when the device processes vertices in software and blend variants are wanted. Once
    // chosen, m_bSoftwareShaders keeps it for every later variant and pass.
    const bool software = ForceSWVertProcess.Value != 0 || caps.VertexShaderVersion < D3DVS_VERSION(1, 0) ||
                          (g_pD3DDevice->IsSoftwareVertexProcessing() && block->AllBlendVariants) ||
                          m_bSoftwareShaders;
    m_bSoftwareShaders = software ? 1 : 0;
    if (g_pRenderStateMgr != nullptr) g_pRenderStateMgr->SetSoftwareVertexProcessing(software);
    if (pass.VertexCode[v].empty()) return false;
    DWORD handle = 0;
    if (FAILED(device->CreateVertexShader(reinterpret_cast<const DWORD*>(decl.data()),
                                          reinterpret_cast<const DWORD*>(pass.VertexCode[v].data()), &handle,
                                          software ? D3DUSAGE_SOFTWAREPROCESSING : 0)))
      return false;
    pass.VertexShaders[v] = handle;
  }
  if (block == nullptr || !block->HasPixelShader) return true;
  if (pass.PixelCode.empty()) return false;
  DWORD handle = 0;
  if (FAILED(device->CreatePixelShader(reinterpret_cast<const DWORD*>(pass.PixelCode.data()), &handle))) return false;
  pass.PixelShader = handle;
  return true;
}

bool CD3DRenderStyle::ValidatePasses() {
  if (g_pD3DDevice == nullptr || g_pRenderStateMgr == nullptr) return false;
  const D3DCAPS8& caps = g_pD3DDevice->GetCaps();
  CRenderStateMgr& rs = *g_pRenderStateMgr;
  for (const auto& pass : m_Passes) {
    // Passes without a vertex shader are checked with a fixed-function position and diffuse
    // format.
    if (pass->VertexShaders[0] != 0) {
      rs.SetVertexShader(pass->VertexShaders[0]);
      if (!pass->Shader || !rs.LoadShaderConstants(this, *pass->Shader, nullptr, 0)) return false;
    } else {
      rs.SetVertexShader(D3DFVF_XYZ | D3DFVF_DIFFUSE);
    }
    rs.SetPixelShader(pass->PixelShader);
    uint32_t stages = 0;
    for (const TextureStageDesc& st : pass->Desc.Stages) {
      // Stages are counted by a nonzero colour operation wherever they sit, and the count is
      // compared with MaxTextureBlendStages after the loop.
      if (st.ColorOp != 0) ++stages;
      // The capability bit of an operation is 1 << (operation code - 1).
      if (st.ColorOp != 0 && (caps.TextureOpCaps & (1u << (StyleTextureOp(st.ColorOp) - 1))) == 0) return false;
      if (st.AlphaOp != 0 && (caps.TextureOpCaps & (1u << (StyleAlphaOp(st.AlphaOp) - 1))) == 0) return false;
    }
    if (caps.MaxTextureBlendStages < stages) return false;
  }
  return true;
}
