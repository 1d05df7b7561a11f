/*
 * Implements the sound manager over the resource manager's type-3 samples. Preload fills one map
 * entry per id and holds one reference to a sample the resource manager shares. Play, Stop and the
 * queries go through Sample_On_Demand, which loads a missing id with one voice. Ids whose bytes
 * were refused are kept in a set and not read again until Unload or UnloadAll clears them. Release
 * hands a sample back to its owner when its count reaches zero. Nothing loads or plays until Init
 * has run.
 */
#include "runtime/src/sound/sound_mgr.h"

#include "runtime/src/libksresource/ksresourcemgr.h"
#include "runtime/src/sound/sound_sample.h"

CSoundMgr* g_pSoundMgr = nullptr;

namespace {

CSoundSample_Handler g_Sound_Handler;
CSoundMgr g_Sound_Mgr;

}  // namespace

ISoundMgr::~ISoundMgr() = default;

// Being constructed at static initialisation makes g_pSoundMgr set before the program starts; the
// destructor clears it only if it still points here.
CSoundMgr::CSoundMgr() { g_pSoundMgr = this; }

CSoundMgr::~CSoundMgr() {
  Term();
  if (g_pSoundMgr == this) g_pSoundMgr = nullptr;
}

bool CSoundMgr::Init() {
  if (g_pRezMgr) g_pRezMgr->SetTypeHandler(kRezType_Sound, &g_Sound_Handler);
  m_Initialised = true;
  return true;
}

void CSoundMgr::Term() {
  UnloadAll();
  m_Initialised = false;
}

bool CSoundMgr::Preload(const uint32_t* id, const uint32_t* max_voices) {
  if (!m_Initialised) return false;
  // operator[] creates a null entry for a new id, so even a failed load leaves the id in
  // m_Samples, and the reference is what the result is written back to.
  CSoundSample*& entry = m_Samples[*id];
  // An id already loaded, or already known to be refused, needs no work and still reports true.
  if (entry || m_Unreadable.count(*id) > 0) return true;
  CRezResource* resource = g_pRezMgr ? g_pRezMgr->Get_Resource(*id, kRezType_Sound) : nullptr;
  // An id already loaded as another type comes back as that type: it is no sample.
  CSoundSample* sample = dynamic_cast<CSoundSample*>(resource);
  if (sample) {
    // The reference is taken before Create so that Release can undo it. A Create that fails for
    // any reason other than memory keeps the sample in its entry.
    ++sample->m_Reference_Count;
    if (!sample->Create(*max_voices) && sample->Memory_Ran_Out()) {
      // Not loaded: the next request reads it again.
      Release(sample);
      sample = nullptr;
    }
  } else if (g_pRezMgr && g_pRezMgr->Bytes_Refused(*id)) {
    // Its bytes were refused (and named): reading them again at every request would only cost
    // the same again.
    m_Unreadable.insert(*id);
  }
  // Null after a failure, so the next request finds an empty entry and tries again, unless the id
  // has just been added to m_Unreadable.
  entry = sample;
  return true;
}

bool CSoundMgr::Unload(const uint32_t* id) {
  auto it = m_Samples.find(*id);
  if (it == m_Samples.end()) return false;
  Release(it->second);
  m_Samples.erase(it);
  // Unloading also forgets a refusal, so the next request reads the bytes again.
  m_Unreadable.erase(*id);
  return true;
}

void CSoundMgr::UnloadAll() {
  for (auto& [id, sample] : m_Samples) Release(sample);
  m_Samples.clear();
  m_Unreadable.clear();
}

CSoundSample* CSoundMgr::Sample_On_Demand(uint32_t id) {
  CSoundSample*& entry = m_Samples[id];
  if (entry || m_Unreadable.count(id) > 0) return entry;
  // Preload takes pointers, so the one-voice limit needs a named local.
  const uint32_t one_voice = 1;
  if (!Preload(&id, &one_voice)) return nullptr;
  return entry;
}

bool CSoundMgr::Play(const uint32_t* id, const float* volume, const uint8_t* flags) {
  if (!m_Initialised) return false;
  CSoundSample* sample = Sample_On_Demand(*id);
  return sample && sample->Play(*volume, *flags);
}

bool CSoundMgr::Stop(const uint32_t* id) {
  if (!m_Initialised) return false;
  CSoundSample* sample = Sample_On_Demand(*id);
  return sample && sample->Stop();
}

bool CSoundMgr::Query_Flag(const uint32_t* id) {
  if (!m_Initialised) return false;
  // Both queries only load on demand; they return false in every case, and Query_Value never
  // writes value.
  Sample_On_Demand(*id);
  return false;
}

bool CSoundMgr::Query_Value(const uint32_t* id, uint32_t* value) {
  if (!m_Initialised) return false;
  Sample_On_Demand(*id);
  return false;
}

CSoundSample* CSoundMgr::Find_Sample(uint32_t id) const {
  auto it = m_Samples.find(id);
  return it == m_Samples.end() ? nullptr : it->second;
}

void CSoundMgr::Release(CSoundSample* sample) {
  // The count drops on every call, and only the call that takes it from 1 to 0 frees the sample.
  // Unmanaged samples are deleted here, and managed ones are freed by id through the resource
  // manager.
  if (!sample || --sample->m_Reference_Count > 0) return;
  if (!sample->m_Managed) {
    delete sample;
  } else if (g_pRezMgr) {
    g_pRezMgr->FreeResource(sample->m_Resource_ID);
  }
  // A managed sample whose resource manager is already gone belonged to that manager.
}
