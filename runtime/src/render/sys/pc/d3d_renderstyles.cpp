/*
 * Implements the render styles service and the handler for resource type 1. The service gets
 * styles that are made, copied or loaded from the device wrapper, which keeps them in its list.
 * Styles fetched by id come from the resource manager, which builds them through
 * CRenderStyleFactory::Create and marks them managed. Every path that returns a style adds one
 * reference. When ReleaseRenderStyle takes the last reference, it returns a managed style to the
 * resource manager by id and any other style to the device wrapper.
 */
#include "runtime/src/render/sys/pc/d3d_renderstyles.h"

#include <new>
#include <string>

#include "platform/system/debug.h"
#include "runtime/src/core/streams.h"
#include "runtime/src/libksresource/ksresourcemgr.h"
#include "runtime/src/libksresource/rez_report.h"
#include "runtime/src/render/sys/pc/d3d_device.h"
#include "runtime/src/render/sys/pc/d3d_renderstyle.h"

CD3DRenderStyles g_D3DRenderStyles;
CD3DRenderStyles* g_pRenderStyles = &g_D3DRenderStyles;
CRenderStyleFactory g_RenderStyleFactory;

namespace {
CInterfaceRegistration g_RenderStylesRegistration(&g_D3DRenderStyles, "IKSRenderStyles.Default", 0);
}

CD3DRenderStyle* CD3DRenderStyles::CreateRenderStyleFromDesc(const CD3DRenderStyle* source) {
  if (g_pD3DDevice == nullptr || source == nullptr) return nullptr;
  CD3DRenderStyle* style = g_pD3DDevice->CreateRenderStyle();
  if (style == nullptr || !style->CopyFrom(*source)) return nullptr;
  style->AddRef();
  // Shaders are built only after the copy has given the style its passes, and the style is
  // returned whatever CreateShaders reports.
  style->CreateShaders();
  return style;
}

CD3DRenderStyle* CD3DRenderStyles::CreateRenderStyle(bool with_defaults) {
  if (g_pD3DDevice == nullptr) return nullptr;
  CD3DRenderStyle* style = g_pD3DDevice->CreateRenderStyle();
  if (style == nullptr) return nullptr;
  // The reference is taken whether or not defaults are applied, and SetDefaults runs only when
  // asked for.
  style->AddRef();
  if (with_defaults) style->SetDefaults();
  return style;
}

CD3DRenderStyle* CD3DRenderStyles::LoadRenderStyle(CStream* stream) {
  if (stream == nullptr || g_pD3DDevice == nullptr) return nullptr;
  CD3DRenderStyle* style = g_pD3DDevice->CreateRenderStyle();
  if (style == nullptr) return nullptr;
  // A style that fails to load goes back to the device wrapper at once, so no half-read style
  // stays in its list, and the reference is added only on success.
  if (!style->LoadFromStream(stream)) {
    g_pD3DDevice->DestroyRenderStyle(style);
    plat::Debug_Output("CD3DRenderStyles::LoadRenderStyle: Couldn't Load Renderstyle.");
    return nullptr;
  }
  style->AddRef();
  return style;
}

CD3DRenderStyle* CD3DRenderStyles::LoadRenderStyleFromFile(const char* path) {
  if (path == nullptr) return nullptr;
  CStream* stream = OpenStream(path, "rb");
  if (stream == nullptr) return nullptr;
  CD3DRenderStyle* style = LoadRenderStyle(stream);
  // The stream is released whether or not the load succeeded.
  stream->Release();
  return style;
}

CD3DRenderStyle* CD3DRenderStyles::GetRenderStyle(uint32_t resource_id) {
  if (g_pRezMgr == nullptr) return nullptr;
  // The resource manager shares one style per id, and each call adds a reference that
  // ReleaseRenderStyle later takes back.
  auto* style = static_cast<CD3DRenderStyle*>(g_pRezMgr->Get_Resource(resource_id, kRenderStyleResourceType));
  if (style != nullptr) style->AddRef();
  return style;
}

void CD3DRenderStyles::ReleaseRenderStyle(CD3DRenderStyle* style) {
  // Release never goes below zero and returns the count left. At a count of 2 it returns 1 and the
  // style is kept; at a count of 1, or on a style already at 0, it returns 0 and the style is
  // freed.
  if (style == nullptr || style->Release() > 0) return;
  if (style->m_Managed) {
    if (g_pRezMgr != nullptr) g_pRezMgr->FreeResource(style->m_Resource_ID);
  } else if (g_pD3DDevice != nullptr) {
    g_pD3DDevice->DestroyRenderStyle(style);
  }
}

CRezResource* CRenderStyleFactory::Create() {
  auto* style = new (std::nothrow) CD3DRenderStyle;
  if (style == nullptr) {
    Rez_Note_Out_Of_Memory("its " + std::to_string(sizeof(CD3DRenderStyle)) + "-byte render style");
    return nullptr;
  }
  // Being marked managed makes ReleaseRenderStyle free the style by id through the resource
  // manager rather than through the device wrapper.
  style->m_Managed = 1;
  style->m_Type = kRenderStyleResourceType;
  style->m_Tracked_Memory = sizeof(CD3DRenderStyle);
  return style;
}

void CRenderStyleFactory::Destroy(CRezResource* resource) { delete resource; }

RezExpansionBound CRenderStyleFactory::Expansion_Bound(const uint8_t* head, size_t length) const {
  return CD3DRenderStyle::Expansion_Bound(head, length);
}
