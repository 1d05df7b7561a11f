/*
 * Reads a texture resource from a stream: a header whose first byte chooses single, cube or array
 * kind, little-endian fields, then every level of every image and a palette for paletted formats.
 * ReadTextureDataImage checks the fields, then either borrows the stream's own bytes or copies
 * them into new blocks, and hands back the image with words for any refusal. CTextureData owns
 * that image and keeps m_Tracked_Memory in step with its allocated bytes, while failures are noted
 * per thread as a refusal or as memory running out. TextureDataExpansionBound applies the same
 * field checks to a decompressed head to bound its size.
 */
#include "runtime/src/libkstexture/sys/pc/texture_data.h"

#include <algorithm>
#include <cstdio>
#include <memory>
#include <string>

#include "platform/system/memory.h"
#include "runtime/src/core/streams.h"
#include "runtime/src/libksresource/rez_report.h"
#include "runtime/src/libkstexture/sys/pc/texture_format.h"
#include "runtime/src/render/iks_render_device.h"
#include "runtime/src/render/sys/pc/texturemgr.h"

CTextureDataFactory g_TextureDataFactory;

namespace {

uint32_t KindOfVersion(uint8_t version) {
  switch (version) {
    case kTextureDataVersion_Single: return kTexImage_Single;
    case kTextureDataVersion_Cube: return kTexImage_Cube;
    case kTextureDataVersion_Array: return kTexImage_Array;
    // An unknown version gives 0; callers treat a null image from CreateTextureImage as an unknown
    // version.
    default: return 0;
  }
}

// Levels until both sides have shrunk to nothing: a 4 x 1 image has three (4, 2, 1 wide).
uint32_t FullChainLength(uint32_t width, uint32_t height) {
  uint32_t levels = 0;
  while ((width >> levels) > 0 || (height >> levels) > 0) ++levels;
  return levels;
}

// Why the fields describe no texture this engine reads; empty when they are sound.
std::string FieldsProblem(const CTextureImage& image) {
  char text[160];
  text[0] = '\0';
  const unsigned width = image.m_Width;
  const unsigned height = image.m_Height;
  // Checks run in this order and only the first failure is described; when all pass the buffer
  // stays empty and so does the result.
  if (!IsKnownTextureFormat(image.m_Format)) {
    std::snprintf(text, sizeof text, "texture data of unknown format code %u", static_cast<unsigned>(image.m_Format));
  } else if (width == 0 || height == 0 || width > kTextureDataMaxSide || height > kTextureDataMaxSide) {
    std::snprintf(text, sizeof text, "texture data of %u x %u pixels (each side 1 to %u)", width, height,
                  static_cast<unsigned>(kTextureDataMaxSide));
  } else if (image.m_MipCount == 0 || image.m_MipCount > CTextureImage::kMaxMipLevels ||
             image.m_MipCount > FullChainLength(width, height)) {
    std::snprintf(text, sizeof text, "texture data of %u x %u pixels with %u levels (1 to %u)", width, height,
                  static_cast<unsigned>(image.m_MipCount),
                  static_cast<unsigned>(std::min(CTextureImage::kMaxMipLevels, FullChainLength(width, height))));
  } else if (image.m_Kind == kTexImage_Array &&
             (image.m_ImageCount == 0 || image.m_ImageCount > kTextureDataMaxImages)) {
    std::snprintf(text, sizeof text, "texture data of %u images (1 to %u)", static_cast<unsigned>(image.m_ImageCount),
                  static_cast<unsigned>(kTextureDataMaxImages));
  }
  return text;
}

bool Refuse(std::string* reason, const std::string& text) {
  if (reason != nullptr) *reason = text;
  return false;
}

// The bytes left in the stream after its position; false when the stream cannot tell.
bool BytesLeft(CStream* stream, uint64_t& left) {
  uint32_t position = 0;
  uint32_t length = 0;
  // A position past the end also counts as a stream that cannot tell.
  if (!stream->GetPos(&position) || !stream->GetLen(&length) || position > length) return false;
  left = length - position;
  return true;
}

// Bytes of the fields after the header.
uint32_t FieldBytes(const CTextureImage& image) {
  // Arrays carry two extra bytes for their image count.
  return image.m_Kind == kTexImage_Array ? 20 : 18;
}

uint16_t GetU16(const uint8_t* bytes) { return uint16_t(bytes[0] | (bytes[1] << 8)); }

uint32_t GetU32(const uint8_t* bytes) {
  return uint32_t(bytes[0]) | (uint32_t(bytes[1]) << 8) | (uint32_t(bytes[2]) << 16) | (uint32_t(bytes[3]) << 24);
}

// The fields after the header (FieldBytes of them): a word not used, the flags, the format, the
// sides, the level count and, for an array, the image count.
void DecodeFields(const uint8_t* bytes, CTextureImage& image, uint32_t& flags) {
  // Bytes 0 to 3 are skipped; every value is little-endian.
  flags = GetU32(bytes + 4);
  image.m_Format = GetU32(bytes + 8);
  image.m_Width = GetU16(bytes + 12);
  image.m_Height = GetU16(bytes + 14);
  image.m_MipCount = GetU16(bytes + 16);
  if (image.m_Kind == kTexImage_Array) image.m_ImageCount = GetU16(bytes + 18);
}

bool ReadFields(CStream* stream, CTextureImage& image, uint32_t& flags) {
  uint8_t bytes[20];
  const uint32_t count = FieldBytes(image);
  if (stream->Read(bytes, count) != count) return false;
  DecodeFields(bytes, image, flags);
  return true;
}

std::string UnknownVersion(uint8_t version) {
  char text[96];
  std::snprintf(text, sizeof text, "texture data of unknown version %u (18, 21 or 23)", static_cast<unsigned>(version));
  return text;
}

// Points the image's blocks at the stream's own bytes and moves past them; false when the
// stream does not hold its bytes in memory.
bool BorrowPixels(CStream* stream, CTextureImage& image) {
  auto* bytes = static_cast<uint8_t*>(stream->GetData());
  uint32_t position = 0;
  if (bytes == nullptr || !stream->GetPos(&position)) return false;
  if (!image.BorrowPixels(bytes)) return false;
  // When the seek past the pixels fails, the borrowed pointers are dropped so the caller can fall
  // back to copying.
  if (stream->SeekTo(position + uint32_t(image.GetPixelBytes()))) return true;
  image.FreePixels();
  return false;
}

uint64_t PaletteBytes(const CTextureImage& image) { return IsPalettedFormat(image.m_Format) ? kPaletteBytes : 0; }

// The bytes after the fields: every level of every image, and the palette.
uint64_t BodyBytes(const CTextureImage& image) { return image.GetPixelBytes() + PaletteBytes(image); }

// What the body needs, before the bytes that follow the fields: "texture data whose 32 x 32
// pixels need 4096 bytes".
std::string BodyNeed(const CTextureImage& image) {
  char text[128];
  std::snprintf(text, sizeof text, "texture data whose %u x %u pixels%s need %llu bytes",
                static_cast<unsigned>(image.m_Width), static_cast<unsigned>(image.m_Height),
                PaletteBytes(image) ? " and palette" : "", static_cast<unsigned long long>(BodyBytes(image)));
  return text;
}

// Memory for `what` ran out: no fault of the bytes.
bool Lack_Memory(std::string* reason, bool* out_of_memory, const std::string& what) {
  if (out_of_memory != nullptr) *out_of_memory = true;
  return Refuse(reason, what);
}

// left: the bytes that may still belong to the texture.
bool ReadPixelsAndPalette(CStream* stream, CTextureImage& image, uint64_t left, bool borrow, std::string* reason,
                          bool* out_of_memory) {
  const uint64_t palette_bytes = PaletteBytes(image);
  uint64_t in_stream = 0;
  if (!BytesLeft(stream, in_stream)) return Refuse(reason, "texture data whose length cannot be read");
  // The smaller of the bytes left by the stated length and those in the stream must cover the
  // body: a 4096-byte body with 5000 allowed but 3000 in the stream is refused as needing 4096
  // where 3000 follow.
  if (std::min(left, in_stream) < BodyBytes(image)) {
    return Refuse(reason, BodyNeed(image) + " where " + std::to_string(std::min(left, in_stream)) + " follow");
  }
  // Borrowing is tried only when asked; a stream without bytes in memory falls back to allocating
  // and reading.
  if (!borrow || !BorrowPixels(stream, image)) {
    // Every block is read whole below, or the load fails: no need to clear them first.
    if (!image.AllocatePixels(false)) {
      return Lack_Memory(reason, out_of_memory, "its " + std::to_string(image.GetPixelBytes()) + " bytes of pixels");
    }
    const uint64_t block_size = image.GetBlockSize();
    for (uint32_t i = 0; i < image.GetImageCount(); ++i) {
      // One read per image, each a whole block, covers every level of that image.
      if (stream->Read(image.GetBlock(i), uint32_t(block_size)) != block_size) {
        return Refuse(reason, "texture data whose pixels cannot be read");
      }
    }
  }
  // The palette follows the pixels and exists only for paletted formats.
  if (palette_bytes == 0) return true;
  if (!image.AllocatePalette()) return Lack_Memory(reason, out_of_memory, "its palette of 1024 bytes");
  if (stream->Read(image.m_pPalette, kPaletteBytes) != kPaletteBytes) {
    return Refuse(reason, "texture data whose palette cannot be read");
  }
  return true;
}

}  // namespace

CTextureImage* ReadTextureDataImage(CStream* stream, uint64_t length, uint32_t* flags, bool borrow_pixels,
                                    std::string* reason, bool* out_of_memory) {
  // Cleared first so a caller never sees a stale true after a refusal for another reason.
  if (out_of_memory != nullptr) *out_of_memory = false;
  if (stream == nullptr) return nullptr;
  uint8_t header[kTextureDataHeaderSize];
  if (stream->Read(header, sizeof(header)) != sizeof(header)) {
    Refuse(reason, "texture data shorter than its header");
    return nullptr;
  }
  // The unique_ptr frees the image on every refusal below; release hands it over only on success.
  std::unique_ptr<CTextureImage> image(CreateTextureImage(KindOfVersion(header[0])));
  if (!image) {
    Refuse(reason, UnknownVersion(header[0]));
    return nullptr;
  }
  uint32_t file_flags = 0;
  if (!ReadFields(stream, *image, file_flags)) {
    Refuse(reason, "texture data shorter than its fields");
    return nullptr;
  }
  const std::string problem = FieldsProblem(*image);
  if (!problem.empty()) {
    Refuse(reason, problem);
    return nullptr;
  }
  const uint64_t prefix = kTextureDataHeaderSize + FieldBytes(*image);
  // The stated length must cover the header and fields before the body's share of it can be taken
  // as length minus prefix.
  if (length < prefix) {
    Refuse(reason, "texture data shorter than its fields");
    return nullptr;
  }
  if (!ReadPixelsAndPalette(stream, *image, length - prefix, borrow_pixels, reason, out_of_memory)) return nullptr;
  if (flags != nullptr) *flags = file_flags;
  return image.release();
}

CTextureData::~CTextureData() { Free(); }

void* CTextureData::operator new(std::size_t size, const std::nothrow_t&) noexcept {
  return Counted_Alloc(size);
}

void CTextureData::operator delete(void* block) noexcept { Counted_Free(block); }

void CTextureData::operator delete(void* block, const std::nothrow_t&) noexcept {
  Counted_Free(block);
}

bool CTextureData::Load(CStream* stream, uint32_t* size) { return Read(stream, size, false); }

bool CTextureData::LoadBorrowingPixels(CStream* stream, uint32_t* size) { return Read(stream, size, true); }

bool CTextureData::OwnPixels() {
  // Nothing to do without an image or when its pixels are already its own.
  if (m_pImage == nullptr || !m_pImage->HasBorrowedPixels()) return true;
  const uint64_t before = m_pImage->GetAllocatedBytes();
  const bool owned = m_pImage->OwnPixels();
  // The tracked memory grows by what copying the borrowed pixels allocated.
  CountMemory(int64_t(m_pImage->GetAllocatedBytes()) - int64_t(before));
  return owned;
}

bool CTextureData::Read(CStream* stream, uint32_t* size, bool borrow_pixels) {
  uint32_t flags = 0;
  // Without a size the length is unbounded and only the stream's end limits the body.
  const uint64_t length = size != nullptr ? *size : UINT64_MAX;
  std::string reason;
  bool out_of_memory = false;
  CTextureImage* image = ReadTextureDataImage(stream, length, &flags, borrow_pixels, &reason, &out_of_memory);
  if (image == nullptr) {
    // Whoever asked for the texture reports the refusal with these words; memory that ran out
    // is no fault of the bytes.
    if (out_of_memory) {
      Rez_Note_Out_Of_Memory(reason);
    } else {
      Rez_Note_Refusal(reason.empty() ? "texture data that cannot be read" : reason);
    }
    return false;
  }
  SetImage(image);
  m_Flags = flags;
  m_Loaded = 1;
  return true;
}

void CTextureData::Free() {
  if (m_pImage != nullptr) {
    // Tracked memory drops before the image is deleted, while its allocated bytes can still be
    // asked.
    CountMemory(-int64_t(m_pImage->GetAllocatedBytes()));
    delete m_pImage;
    m_pImage = nullptr;
  }
  // Called even when there is no image, so the device copy is released too.
  ReleaseDeviceTexture();
  m_Loaded = 0;
}

void CTextureData::ReleaseDeviceTexture() {
  CDeviceTexture* device_texture = m_pDeviceTexture;
  // The member is cleared before the release, so this texture no longer points at a wrapper that
  // may be gone.
  m_pDeviceTexture = nullptr;
  if (device_texture == nullptr) return;
  // The wrapper may outlive this texture when others hold references: it must not point back.
  if (device_texture->m_pOwner == this) device_texture->m_pOwner = nullptr;
  if (g_pRenderDevice != nullptr) g_pRenderDevice->ReleaseDeviceTexture(device_texture);
}

void CTextureData::SetImage(CTextureImage* image) {
  if (m_pImage != nullptr) {
    // Replacing an image takes the old one's bytes off the count before adding the new one's.
    CountMemory(-int64_t(m_pImage->GetAllocatedBytes()));
    delete m_pImage;
  }
  m_pImage = image;
  if (m_pImage != nullptr) CountMemory(int64_t(m_pImage->GetAllocatedBytes()));
}

void CTextureData::FreePixels() {
  if (m_pImage == nullptr) return;
  const uint64_t before = m_pImage->GetAllocatedBytes();
  m_pImage->FreePixels();
  CountMemory(int64_t(m_pImage->GetAllocatedBytes()) - int64_t(before));
}

// Only managed resources are counted, and the total stops at 0: tracked 100 with a change of -300
// leaves 0.
void CTextureData::CountMemory(int64_t bytes) {
  if (!m_Managed) return;
  const int64_t total = int64_t(m_Tracked_Memory) + bytes;
  m_Tracked_Memory = total < 0 ? 0 : uint32_t(total);
}

RezExpansionBound TextureDataExpansionBound(const uint8_t* head, size_t length) {
  // Need_More until the header and then the fields have arrived, since the kind decides how many
  // field bytes there are.
  if (length < kTextureDataHeaderSize) return RezExpansionBound::Need_More();
  std::unique_ptr<CTextureImage> image(CreateTextureImage(KindOfVersion(head[0])));
  if (!image) return RezExpansionBound::Refused(UnknownVersion(head[0]));
  const uint32_t prefix = kTextureDataHeaderSize + FieldBytes(*image);
  if (length < prefix) return RezExpansionBound::Need_More();
  uint32_t flags = 0;
  DecodeFields(head + kTextureDataHeaderSize, *image, flags);
  const std::string problem = FieldsProblem(*image);
  if (!problem.empty()) return RezExpansionBound::Refused(problem);
  // The resource holds the header, the fields and the whole body: for an array the prefix is the
  // header size plus 20 bytes.
  const uint64_t bytes = prefix + BodyBytes(*image);
  char what[160];
  std::snprintf(what, sizeof what, "texture data of %u x %u pixels in format %u, %u level(s) of %u image(s) (%llu bytes)",
                static_cast<unsigned>(image->m_Width), static_cast<unsigned>(image->m_Height),
                static_cast<unsigned>(image->m_Format), static_cast<unsigned>(image->m_MipCount),
                static_cast<unsigned>(image->GetImageCount()), static_cast<unsigned long long>(bytes));
  // The loader reads every level of every image: fewer bytes than that are refused.
  return RezExpansionBound::Holds(bytes, what).Needing(bytes, prefix, BodyNeed(*image));
}

CRezResource* CTextureDataFactory::Create() {
  // The nothrow form goes through the class's counted allocation and returns null instead of
  // throwing, which the next line reports.
  auto* texture = new (std::nothrow) CTextureData();
  if (texture == nullptr) Rez_Note_Out_Of_Memory("its " + std::to_string(sizeof(CTextureData)) + "-byte texture");
  return texture;
}

// Deleting through the resource pointer reaches the texture's virtual destructor, which frees its
// image and device texture, and its counted delete.
void CTextureDataFactory::Destroy(CRezResource* resource) { delete resource; }

RezExpansionBound CTextureDataFactory::Expansion_Bound(const uint8_t* head, size_t length) const {
  return TextureDataExpansionBound(head, length);
}
