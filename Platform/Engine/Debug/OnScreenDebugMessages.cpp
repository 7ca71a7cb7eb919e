/*
 * Keeps debug lines in an array whose order is the display order, index 0 on top. Add rewrites the
 * line that has the same key or inserts a new one, Tick ages the lines and drops the expired ones,
 * and Find looks a line up by key.
 */
#include "Engine/Debug/OnScreenDebugMessages.h"

#include "Core/Logging/Log.h"
#include "Engine/Engine/EngineLog.h"

void FOnScreenDebugMessageList::Add(uint64 Key, float TimeToDisplay, const FColor& Color, const FString& Text, bool bNewerOnTop,
	const FVector2D& TextScale)
{
	UE_LOG(LogEngine, Log, TEXT("On screen: %s"), *Text);
	if (Key != NoKey)
	{
		for (FOnScreenDebugMessage& Existing : Messages)
		{
			if (Existing.Key == Key)
			{
				Existing.Text = Text;
				Existing.Color = Color;
				Existing.TimeToDisplay = TimeToDisplay;
				// Replacing restarts the line's time; otherwise a refreshed line would still drop
				// at its old age.
				Existing.CurrentTimeDisplayed = 0.f;
				Existing.TextScale = TextScale;
				return;
			}
		}
	}
	FOnScreenDebugMessage Message;
	Message.Key = Key;
	Message.Text = Text;
	Message.Color = Color;
	Message.TimeToDisplay = TimeToDisplay;
	Message.TextScale = TextScale;
	if (bNewerOnTop)
	{
		Messages.Insert(std::move(Message), 0);
	}
	else
	{
		Messages.Add(std::move(Message));
	}
}

void FOnScreenDebugMessageList::Tick(float DeltaSeconds)
{
	for (FOnScreenDebugMessage& Message : Messages)
	{
		Message.CurrentTimeDisplayed += DeltaSeconds;
	}
	// A line added with 2 seconds and ticked by 0.5 goes on the fourth tick, when its age equals
	// its time.
	Messages.RemoveAll([](const FOnScreenDebugMessage& Message) { return Message.CurrentTimeDisplayed >= Message.TimeToDisplay; });
}

const FOnScreenDebugMessage* FOnScreenDebugMessageList::Find(uint64 Key) const
{
	for (const FOnScreenDebugMessage& Message : Messages)
	{
		if (Message.Key == Key)
		{
			return &Message;
		}
	}
	return nullptr;
}
