// Every picture layer of the talk scene, by integer key: key k is the container entry with id
// 2k, and a layer leaving key k moves to 2k+1, so that a new one can take 2k while the old one is
// still drawn through a picture transition. Higher keys draw over lower ones.
//
// A layer set "with the next transition" waits unseen until a transition starts and joins when
// it ends, while the layer it replaces stays until then; a layer set "now" replaces the old one
// at the next update. The manager also runs the quake of its layers, held still while the
// settings' effects switch is off.
#pragma once

#include <memory>
#include <string>
#include <vector>

#include "engine/foundation/SceneObject.h"
#include "engine/scene/SceneNode.h"
#include "engine/graphics/Image.h"
#include "engine/graphics/PictureShelf.h"
#include "game/scenario/layers/TalkCgFactory.h"
#include "game/scenario/layers/TalkCgLayer.h"
#include "platform/d3d8/d3d8.h"

class CGameMain;
class CTalkCgImage;
class CSceneManager;

class CTalkCgManager : public CSceneObject, public CDeletable {
 public:
  CTalkCgManager(CGameMain* game, CSceneManager* parent);
  // With a container of the caller's making (its transition player and quake).
  CTalkCgManager(CGameMain* game, CSceneManager* parent, std::unique_ptr<CSceneNode> container);
  ~CTalkCgManager() override;
  CTalkCgManager(const CTalkCgManager&) = delete;
  CTalkCgManager& operator=(const CTalkCgManager&) = delete;

  void Start() override {}
  void Update() override;
  void Draw() override;
  void Restore() override;

  // The typed setters make the layer and set it up; false when either fails.
  virtual bool SetImageLayer(const std::string& file, int key);
  virtual bool SetAnimeLayer(const std::string& file, int key, int frameCount, int frameWait, bool crossFade);
  virtual bool SetColorLayer(int width, int height, D3DCOLOR colour, int key);
  virtual bool SetNoiseLayer(int key);
  virtual bool SetBackdropLayer(int type, int key);
  virtual bool SetImageLayerNow(const std::string& file, int key);
  virtual bool SetAnimeLayerNow(const std::string& file, int key, int frameCount, int frameWait, bool crossFade);
  virtual bool SetColorLayerNow(int width, int height, D3DCOLOR colour, int key);
  virtual bool SetNoiseLayerNow(int key);
  virtual bool SetBackdropLayerNow(int type, int key);

  // Each ends the layer's key animation (StopLayerKeys) after setting the value.
  virtual void SetLayerPosition(int key, int x, int y);
  virtual void SetLayerScale(int key, float scaleX, float scaleY, int centreX, int centreY);
  virtual void SetLayerRotation(int key, int angle, int centreX, int centreY);
  virtual void SetLayerAlpha(int key, int alpha);
  // (0, 0), 0 or untouched outputs without a layer.
  virtual POINT GetLayerPosition(int key);
  virtual void GetLayerScale(int key, float* scaleX, float* scaleY, POINT* centre);
  virtual void GetLayerRotation(int key, int* angle, POINT* centre);
  virtual int GetLayerAlpha(int key);
  virtual SIZE GetLayerSize(int key);

  // Image and animation layers only; nothing for the other kinds.
  virtual void SetLayerShowEffect(int key, int effect, int frames);
  virtual void SetLayerHideEffect(int key, int effect, int frames);
  virtual void ShowLayer(int key);
  virtual void ShowLayerNow(int key);
  virtual void HideLayer(int key);
  virtual void HideLayerNow(int key);
  virtual void ClearLayerKeys(int key);
  virtual void ParseLayerKeyText(int key, const std::string& text, POINT* position, int* alpha, float* scaleX,
                                 float* scaleY, POINT* scaleCentre, int* angle, POINT* rotationCentre);
  virtual void SetLayerKeyText(int key, const std::string& text);
  virtual void StartLayerKeys(int key, bool loop);
  virtual void StopLayerKeys(int key);
  virtual bool IsLayerKeyPlaying(int key);

  // With the next transition (a running one is finished first).
  virtual bool CreateLayer(int kind, int key);
  virtual void RemoveLayer(int key);
  virtual void RemoveAllLayers();
  // At once.
  virtual bool CreateLayerNow(int kind, int key);
  virtual void RemoveLayerNow(int key);
  virtual void RemoveAllLayersNow();
  virtual bool HasLayer(int key);
  // 0 without a layer.
  virtual int GetLayerKind(int key);
  virtual CTalkCgLayer* GetLayer(int key);

  // Transition 0 finishes at once, so everything placed with it appears now.
  virtual bool StartTransition(int transitionId, int frames);
  virtual void FinishTransition();
  virtual bool IsTransitionRunning();
  virtual bool StartQuake(int mode);
  virtual void StopQuake(bool atCycleEnd);
  virtual bool IsQuakeRunning();

  // Finishes the transition, stops the quake and removes every layer, leaving ones included.
  void ClearNow();

  // A rebuild of the stage (a restore) mostly sets again the pictures it clears: right before the
  // clear, the loaded pictures of the live image layers are taken from them (they are left empty
  // and hidden) and held by file; until the drop, an image layer set to one of those files takes
  // the held picture instead of reading the file again.
  void HoldPictures();
  void DropHeldPictures();
  size_t CountHeldPictures() const { return m_Held.size(); }

  // A picture a script is about to set, read now (as the script opens) instead of in the frame
  // its command runs: an image layer set to the file takes it. The drop forgets the ones not
  // taken.
  void ReadAhead(const std::string& file) { m_Ahead.LoadAhead(file); }
  void DropReadAhead() { m_Ahead.Clear(); }
  bool IsReadAhead(const std::string& file) const { return m_Ahead.Holds(file); }

  // Keys whose two ids an int holds; others address no layer.
  static bool IsValidKey(int key) { return key >= -kKeyLimit && key <= kKeyLimit; }
  CSceneNode* GetContainer() const { return m_Container.get(); }

 private:
  static constexpr int kKeyLimit = 0x3FFFFFFE;

  // The layer of an image or animation key; null for any other kind or none.
  CTalkCgEffectLayer* _EffectLayer(int key);
  template <class Layer>
  Layer* _Made(bool made, int key);
  bool _LoadImage(CTalkCgImage* layer, const std::string& file);

  struct HeldPicture {
    std::string file;
    std::unique_ptr<CImage> picture;
  };

  CGameMain* m_Game;
  [[maybe_unused]] CSceneManager* m_Parent;
  std::unique_ptr<CSceneNode> m_Container;
  std::unique_ptr<CTalkCgFactory> m_Factory;
  std::vector<HeldPicture> m_Held;
  CPictureShelf m_Ahead;
};
