// The engine's on-screen debug messages, as a list that tests and exports read (there is no screen).
// A message with the key INDEX_NONE (-1) is always a new line; a message with any other key replaces
// the line of that key (its text, colour, time and scale; its place stays). New lines go on top when
// asked, else at the bottom. A line is shown for its time of game time and then dropped; a time of 0
// or less shows it for one frame. Each new message is also printed to the log ("LogEngine").
//
// Game thread only.
#pragma once

#include "Core/Containers/Array.h"
#include "Core/CoreTypes.h"
#include "Core/Math/Color.h"
#include "Core/Math/Vector2D.h"
#include "Core/String/String.h"

struct FOnScreenDebugMessage
{
	uint64 Key = uint64(-1);
	FString Text;
	FColor Color = FColor(255, 255, 255, 255);
	float TimeToDisplay = 0.f;
	float CurrentTimeDisplayed = 0.f;
	FVector2D TextScale = FVector2D(1.0, 1.0);
};

class FOnScreenDebugMessageList
{
public:
	static constexpr uint64 NoKey = uint64(-1);

	void Add(uint64 Key, float TimeToDisplay, const FColor& Color, const FString& Text, bool bNewerOnTop, const FVector2D& TextScale);
	// Ages every line by DeltaSeconds and drops the lines whose time is up.
	void Tick(float DeltaSeconds);
	void Clear() { Messages.Reset(); }

	// Top line first.
	const TArray<FOnScreenDebugMessage>& GetMessages() const { return Messages; }
	const FOnScreenDebugMessage* Find(uint64 Key) const;

private:
	TArray<FOnScreenDebugMessage> Messages;
};
