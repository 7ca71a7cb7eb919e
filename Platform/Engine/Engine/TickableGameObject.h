// Objects outside the actor/component model that tick once per frame: a world's tickables tick in
// that world's tick (after the timers, before TG_PostUpdateWork); tickables without a world tick
// once per engine frame.
// Leaves out: editor-only tickables and stat ids.
//
// Ticking runs on the game thread. Tickables may be constructed and destroyed on any thread (class
// default objects are), also while the others tick.
#pragma once

#include "Core/CoreTypes.h"

class UWorld;

enum class ETickableTickType : uint8
{
	// Asks IsTickable() every frame.
	Conditional,
	Always,
	Never,
};

class FTickableGameObject
{
public:
	FTickableGameObject();
	virtual ~FTickableGameObject();
	FTickableGameObject(const FTickableGameObject&) = delete;
	FTickableGameObject& operator=(const FTickableGameObject&) = delete;

	virtual void Tick(float DeltaTime) = 0;
	virtual ETickableTickType GetTickableTickType() const { return ETickableTickType::Conditional; }
	virtual bool IsTickable() const { return true; }
	virtual bool IsTickableWhenPaused() const { return false; }
	virtual bool IsTickableInEditor() const { return false; }
	// The world whose tick drives this object; null for the engine's own per-frame pass.
	virtual UWorld* GetTickableGameObjectWorld() const { return nullptr; }

	// Ticks, in creation order, every tickable of World (or the world-less ones when World is null).
	static void TickObjects(UWorld* World, bool bIsPaused, float DeltaSeconds);
};
