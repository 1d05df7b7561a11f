/*
 * Backs a Direct3D-style texture with a GL texture object, keeping a memory copy of each face and
 * level of lockable textures. Allocate gives GL storage to every level it can up front. Lock hands
 * out a pointer into a level's copy, first reading it back from GL when only GL holds it. Unlock
 * sends the edited bytes back to GL, except for P8, whose edits only mark the indices as changed.
 * ExpandIfStale later turns those indices into four-byte texels through a palette and uploads
 * them, and Forget pulls GL-only levels back into memory before dropping the texture name.
 */
#include "platform/d3d/gl_texture_storage.h"

#include <algorithm>
#include <new>

namespace {

// A P8 level's copy, made with the texture: where it cannot be had the texture cannot be made.
BYTE* New_Copy(size_t size) {
  // A null result becomes std::bad_alloc, so the texture fails to be made rather than holding a P8
  // level without its index bytes.
  void* bytes = Uncounted_Alloc(size);
  if (!bytes) throw std::bad_alloc();
  return static_cast<BYTE*>(bytes);
}

}  // namespace

// Halves each axis, rounding down but never below 1, until all three reach 1. For example, 8x4x1
// goes 8x4, 4x2, 2x1, 1x1, which is 4 levels.
UINT GLTextureStorage::FullChainLength(UINT width, UINT height, UINT depth) {
  UINT levels = 1;
  while (width > 1 || height > 1 || depth > 1) {
    width = std::max<UINT>(width / 2, 1);
    height = std::max<UINT>(height / 2, 1);
    depth = std::max<UINT>(depth / 2, 1);
    ++levels;
  }
  return levels;
}

GLTextureStorage::GLTextureStorage(const GLPixelFormat* format, const Shape& shape) : format_(format), shape_(shape) {
  const UINT chain = FullChainLength(shape.width, shape.height, shape.depth);
  // Zero levels, or more than the chain holds, means the whole chain; asking for 5 levels on 8x4
  // gives 4.
  if (shape_.levels == 0 || shape_.levels > chain) shape_.levels = chain;
  Allocate();
}

GLTextureStorage::~GLTextureStorage() {
  // name_ is zero when no texture was made or after Forget, and then nothing is deleted.
  if (name_) glDeleteTextures(1, &name_);
}

// Each axis shifts right by the level and is clamped at 1, so a width of 8 at level 5 is 1, not 0.
UINT GLTextureStorage::LevelWidth(UINT level) const { return std::max<UINT>(shape_.width >> level, 1); }
UINT GLTextureStorage::LevelHeight(UINT level) const { return std::max<UINT>(shape_.height >> level, 1); }
UINT GLTextureStorage::LevelDepth(UINT level) const { return std::max<UINT>(shape_.depth >> level, 1); }

UINT GLTextureStorage::LevelBytes(UINT level) const {
  // A volume level is its 2D slice size times its depth.
  return GLImageBytes(*format_, LevelWidth(level), LevelHeight(level)) * LevelDepth(level);
}

GLenum GLTextureStorage::FaceTarget(UINT face) const {
  // A cube face is an offset from positive X in GL's face order; other targets ignore face.
  return shape_.target == GL_TEXTURE_CUBE_MAP ? GL_TEXTURE_CUBE_MAP_POSITIVE_X + face : shape_.target;
}

void GLTextureStorage::Allocate() {
  const bool compressed = format_->bytes_per_block != 0;
  // Render targets and volumes get no level records, so levels_ stays empty and Lock, Unlock and
  // UploadFrom refuse them.
  const bool lockable = !shape_.render_target && shape_.target != GL_TEXTURE_3D;
  // Records are laid out for every face and level and are reached through At.
  if (lockable) levels_.resize(static_cast<size_t>(FaceCount()) * shape_.levels);
  glGenTextures(1, &name_);
  glBindTexture(shape_.target, name_);
  glTexParameteri(shape_.target, GL_TEXTURE_BASE_LEVEL, 0);
  glTexParameteri(shape_.target, GL_TEXTURE_MAX_LEVEL, static_cast<GLint>(shape_.levels - 1));
  glPixelStorei(GL_UNPACK_ALIGNMENT, 1);
  std::vector<BYTE> zeros;
  for (UINT level = 0; level < shape_.levels; ++level) {
    const GLsizei w = static_cast<GLsizei>(LevelWidth(level));
    const GLsizei h = static_cast<GLsizei>(LevelHeight(level));
    const UINT bytes = LevelBytes(level);
    if (shape_.target == GL_TEXTURE_3D) {
      // Volumes have no lock: their levels start out black rather than undefined.
      // P8 is held expanded, four bytes a texel.
      zeros.assign(format_->format == D3DFMT_P8 ? size_t(bytes) * 4 : bytes, 0);
      glTexImage3D(GL_TEXTURE_3D, static_cast<GLint>(level), static_cast<GLint>(format_->internal_format), w, h,
                   static_cast<GLsizei>(LevelDepth(level)), 0, format_->upload_format, format_->upload_type,
                   zeros.data());
      continue;
    }
    for (UINT face = 0; face < FaceCount(); ++face) {
      if (lockable) {
        // P8 copies exist from the start because palette expansion reads them; other formats get
        // their copy later, in MakeCopy.
        if (format_->format == D3DFMT_P8) At(face, level).bytes.reset(New_Copy(bytes));
        At(face, level).size = bytes;
      }
      if (compressed) {
        // Compressed levels must be given data when defined, so they start as zeros and count as
        // defined.
        zeros.assign(bytes, 0);
        glCompressedTexImage2D(FaceTarget(face), static_cast<GLint>(level), format_->internal_format, w, h, 0,
                               static_cast<GLsizei>(bytes), zeros.data());
        if (lockable) At(face, level).defined = true;
      } else if (lockable) {
        // The first Upload of such a level defines it with real pixels, and DefineMissingLevels
        // defines any that are still unset.
        levels_missing_ = true;  // made with its first upload, or before the first draw
      } else {
        // Render target levels get storage with no data.
        glTexImage2D(FaceTarget(face), static_cast<GLint>(level), static_cast<GLint>(format_->internal_format), w, h,
                     0, format_->upload_format, format_->upload_type, nullptr);
      }
    }
  }
  glBindTexture(shape_.target, 0);
}

HRESULT GLTextureStorage::Lock(UINT face, UINT level, D3DLOCKED_RECT* locked, const RECT* rect, DWORD flags) {
  if (!locked || levels_.empty() || face >= FaceCount() || level >= shape_.levels) return D3DERR_INVALIDCALL;
  Level& l = At(face, level);
  if (l.locked) return D3DERR_INVALIDCALL;
  const UINT w = LevelWidth(level);
  const UINT h = LevelHeight(level);
  const UINT pitch = GLRowPitch(*format_, w);
  size_t offset = 0;
  if (rect) {
    // The rectangle must lie inside the level and be non-empty, with right and bottom exclusive.
    if (rect->left < 0 || rect->top < 0 || rect->right > static_cast<LONG>(w) || rect->bottom > static_cast<LONG>(h) ||
        rect->left >= rect->right || rect->top >= rect->bottom) {
      return D3DERR_INVALIDCALL;
    }
    const bool blocks = format_->bytes_per_block != 0;
    // Block formats count in 4-texel blocks. For example, top 8 and left 12 with 8-byte blocks
    // give row 2 and column 24, so the offset is 2 * pitch + 24.
    const size_t row = blocks ? static_cast<size_t>(rect->top) / 4 : static_cast<size_t>(rect->top);
    const size_t column_bytes = blocks ? static_cast<size_t>(rect->left) / 4 * format_->bytes_per_block
                                       : static_cast<size_t>(rect->left) * format_->bytes_per_pixel;
    offset = row * pitch + column_bytes;
  }
  // Makes sure the copy exists and, if only GL held the level, that it has been read back before
  // its pointer is handed out.
  MakeCopy(face, level);
  if (!l.bytes) return E_OUTOFMEMORY;
  l.locked = true;
  // A read-only lock makes Unlock skip the upload.
  l.read_only = (flags & D3DLOCK_READONLY) != 0;
  locked->Pitch = static_cast<INT>(pitch);
  locked->pBits = l.bytes.get() + offset;
  return D3D_OK;
}

HRESULT GLTextureStorage::Unlock(UINT face, UINT level) {
  if (levels_.empty() || face >= FaceCount() || level >= shape_.levels) return D3DERR_INVALIDCALL;
  Level& l = At(face, level);
  if (!l.locked) return D3DERR_INVALIDCALL;
  l.locked = false;
  if (l.read_only) return D3D_OK;
  if (format_->format == D3DFMT_P8) {
    // P8 indices are not uploaded here; ExpandIfStale expands them through the palette later.
    indices_changed_ = true;
  } else if (name_) {
    // After Forget, name_ is zero and the edit stays only in the copy.
    Upload(face, level, l.bytes.get());
  }
  return D3D_OK;
}

HRESULT GLTextureStorage::UploadFrom(UINT face, UINT level, const void* pixels, UINT pitch) {
  if (!pixels || !name_ || levels_.empty() || face >= FaceCount() || level >= shape_.levels) return D3DERR_INVALIDCALL;
  // Only A8R8G8B8 at the level's exact row pitch is taken, since Upload sends the pixels as one
  // whole level.
  if (format_->format != D3DFMT_A8R8G8B8 || pitch != GLRowPitch(*format_, LevelWidth(level))) return D3DERR_INVALIDCALL;
  Level& l = At(face, level);
  if (l.locked) return D3DERR_INVALIDCALL;
  Upload(face, level, pixels);
  // The copy is dropped and GL becomes the only holder; MakeCopy reads it back on the next Lock or
  // Forget.
  l.bytes.reset();
  l.only_in_gl = true;
  return D3D_OK;
}

void GLTextureStorage::MakeCopy(UINT face, UINT level) {
  Level& l = At(face, level);
  // A level whose allocation fails keeps a null pointer, which Lock reports as E_OUTOFMEMORY.
  if (!l.bytes) l.bytes.reset(static_cast<BYTE*>(Uncounted_Alloc(l.size)));
  // Data is read back only when GL holds the newer contents and the texture still exists.
  if (!l.bytes || !l.only_in_gl || !name_) return;
  l.only_in_gl = false;
  glBindTexture(shape_.target, name_);
  glPixelStorei(GL_PACK_ALIGNMENT, 1);
  glGetTexImage(FaceTarget(face), static_cast<GLint>(level), format_->upload_format, format_->upload_type,
                l.bytes.get());
  glBindTexture(shape_.target, 0);
}

void GLTextureStorage::Forget() {
  // GL-only levels are read back while the name is still valid; zeroing name_ then keeps the
  // destructor from deleting it.
  for (UINT face = 0; face < FaceCount() && !levels_.empty(); ++face)
    for (UINT level = 0; level < shape_.levels; ++level)
      if (At(face, level).only_in_gl) MakeCopy(face, level);
  name_ = 0;
}

void GLTextureStorage::SetBaseLevel(UINT level) {
  if (!name_) return;
  glBindTexture(shape_.target, name_);
  // The level is clamped to the last one defined.
  glTexParameteri(shape_.target, GL_TEXTURE_BASE_LEVEL, static_cast<GLint>(std::min(level, shape_.levels - 1)));
  glBindTexture(shape_.target, 0);
}

void GLTextureStorage::Upload(UINT face, UINT level, const void* pixels) {
  glBindTexture(shape_.target, name_);
  glPixelStorei(GL_UNPACK_ALIGNMENT, 1);
  const GLsizei w = static_cast<GLsizei>(LevelWidth(level));
  const GLsizei h = static_cast<GLsizei>(LevelHeight(level));
  if (format_->bytes_per_block != 0) {
    glCompressedTexSubImage2D(FaceTarget(face), static_cast<GLint>(level), 0, 0, w, h, format_->internal_format,
                              static_cast<GLsizei>(LevelBytes(level)), pixels);
  } else if (!At(face, level).defined) {
    glTexImage2D(FaceTarget(face), static_cast<GLint>(level), static_cast<GLint>(format_->internal_format), w, h, 0,
                 format_->upload_format, format_->upload_type, pixels);
    At(face, level).defined = true;
  } else {
    glTexSubImage2D(FaceTarget(face), static_cast<GLint>(level), 0, 0, w, h, format_->upload_format,
                    format_->upload_type, pixels);
  }
  glBindTexture(shape_.target, 0);
}

bool GLTextureStorage::DefineMissingLevels() {
  // Returns true only when it defined levels; the flag is cleared, so later calls do nothing.
  if (!levels_missing_ || !name_) return false;
  levels_missing_ = false;
  glBindTexture(shape_.target, name_);
  for (UINT face = 0; face < FaceCount(); ++face) {
    for (UINT level = 0; level < shape_.levels; ++level) {
      Level& l = At(face, level);
      if (l.defined) continue;
      // A null data pointer gives the level storage with undefined contents.
      glTexImage2D(FaceTarget(face), static_cast<GLint>(level), static_cast<GLint>(format_->internal_format),
                   static_cast<GLsizei>(LevelWidth(level)), static_cast<GLsizei>(LevelHeight(level)), 0,
                   format_->upload_format, format_->upload_type, nullptr);
      l.defined = true;
    }
  }
  glBindTexture(shape_.target, 0);
  return true;
}

bool GLTextureStorage::ExpandIfStale(const PALETTEENTRY* palette, unsigned palette_stamp) {
  if (format_->format != D3DFMT_P8 || !name_ || levels_.empty() || !palette) return false;
  // Expands again only when the indices changed or the palette stamp differs from the one last
  // used.
  if (!indices_changed_ && palette_stamp == expanded_palette_stamp_) return false;
  ExpandPalette(palette);
  indices_changed_ = false;
  expanded_palette_stamp_ = palette_stamp;
  return true;
}

void GLTextureStorage::ExpandPalette(const PALETTEENTRY* palette) {
  std::vector<BYTE> bgra;
  for (UINT face = 0; face < FaceCount(); ++face) {
    for (UINT level = 0; level < shape_.levels; ++level) {
      const Level& l = At(face, level);
      const BYTE* indices = l.bytes.get();
      // Each index becomes four bytes: blue, green and red from its palette entry, then peFlags as
      // the fourth byte.
      bgra.resize(l.size * 4);
      for (size_t i = 0; i < l.size; ++i) {
        const PALETTEENTRY& e = palette[indices[i]];
        bgra[i * 4 + 0] = e.peBlue;
        bgra[i * 4 + 1] = e.peGreen;
        bgra[i * 4 + 2] = e.peRed;
        bgra[i * 4 + 3] = e.peFlags;
      }
      Upload(face, level, bgra.data());
    }
  }
}
