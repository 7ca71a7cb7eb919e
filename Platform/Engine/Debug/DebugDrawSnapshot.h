// Snapshots of what debug drawing shows in a world, for tools that look at a headless game: the
// world's recorded drawing, the debug texts of every player controller's HUD, the engine's on-screen
// messages and the visual-log entries since the previous snapshot, in one versioned JSON document.
//
// Format ("format": "kestrune-debug-draw", "version": 1): "gameTime", "world", "drawing" (the
// recorder's column form, see Physics/Debug/DebugDrawRecorder.h), "hudTexts" (columns "location" (3),
// "color" (4), "scale", "shadow", "text", "actor"), "onScreen" (in display order, top first: columns
// "key" (text: -1 for none), "color" (4), "timeLeft", "text") and "visualLog" (columns "shape"
// (Segment, Location, Arrow, Disc, Box or Text), "start" (3), "end" (3), "direction" (3), "radius",
// "thickness", "color" (4), "time", "verbosity", "owner", "category", "text").
// Texts are data, never markup: readers must insert them as text.
//
// Game thread only.
#pragma once

#include "Core/Containers/Array.h"
#include "Core/CoreTypes.h"
#include "Core/String/String.h"
#include "Engine/Debug/OnScreenDebugMessages.h"
#include "Engine/Debug/VisualLogger.h"
#include "Physics/Debug/DebugDrawRecorder.h"

#include <nlohmann/json_fwd.hpp>

class UWorld;

struct FDebugDrawSnapshotText
{
	FVector Location = FVector(0.0, 0.0, 0.0);
	FColor Color = FColor(255, 255, 255, 255);
	float Scale = 1.f;
	bool bShadow = false;
	FString Text;
	FString ActorName;
};

struct FDebugDrawSnapshotContents
{
	double GameTime = 0.0;
	FString WorldName;
	TArray<FDebugDrawEntry> Drawing;
	TArray<FDebugDrawSnapshotText> HudTexts;
	TArray<FOnScreenDebugMessage> OnScreen;
	TArray<FVisualLogEntry> VisualLog;
};

class FDebugDrawSnapshot
{
public:
	static constexpr int32 Version = 1;
	static constexpr const char* FormatName = "kestrune-debug-draw";

	// The snapshot of World now, with the visual-log entries after AfterVisualLogSerial.
	static nlohmann::json Make(const UWorld* World, uint64 AfterVisualLogSerial);
	// Writes Make's document to FilePath atomically; advances InOutVisualLogSerial past what it wrote.
	// False with an error in the log when the file cannot be written.
	static bool Write(const UWorld* World, const FString& FilePath, uint64& InOutVisualLogSerial);
	// Reads a document back; false with a reason for malformed JSON, another format or version, or a
	// missing or malformed column.
	static bool Read(const FString& Text, FDebugDrawSnapshotContents& Out, FString& OutError);
};
