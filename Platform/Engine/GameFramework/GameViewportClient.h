// UGameViewportClient: the game's view of this machine's screen. Headless, there is no window: the
// viewport has the size of the game-user settings' resolution, world rendering is a switch, and
// viewport content (overlays such as a loading screen) is a z-ordered list that UI code fills.
// The engine makes one for every game that is not a dedicated server.
// Game thread only.
#pragma once

#include "Core/Containers/Array.h"
#include "Core/Math/Vector2D.h"
#include "Object/UObject/Object.h"
#include "Object/UObject/WeakObjectPtr.h"

class UGameInstance;

class UGameViewportClient : public UObject
{
	KCLASS(UGameViewportClient, UObject)

public:
	UGameViewportClient() = default;

	bool bDisableWorldRendering = false;

	virtual void Init(UGameInstance* OwningGameInstance);
	UGameInstance* GetGameInstance() const { return GameInstance; }
	UWorld* GetWorld() const override;
	void GetViewportSize(FVector2D& OutViewportSize) const;

	// Overlays above the world, drawn in ascending ZOrder (the same order keeps insertion order).
	void AddViewportWidgetContent(UObject* Content, int32 ZOrder = 0);
	void RemoveViewportWidgetContent(UObject* Content);
	void RemoveAllViewportWidgets() { Contents.Reset(); }
	// The live contents, bottom first.
	TArray<UObject*> GetViewportWidgetContents() const;

private:
	struct FContent
	{
		FWeakObjectPtr Object;
		int32 ZOrder = 0;
	};

	UGameInstance* GameInstance = nullptr;
	TArray<FContent> Contents;
};
