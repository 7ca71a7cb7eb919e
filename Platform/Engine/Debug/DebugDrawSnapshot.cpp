/*
 * Turns the debug-draw state of a world into one JSON document and reads such a document back into
 * plain structures. Make gathers four sections, three of them here as parallel columns, while the
 * drawing section is left to the recorder's own export and import. Write saves Make's result and
 * moves the caller's visual-log serial on, so that the next call takes up where this one ended.
 * Read goes the other way: it checks the header, then each section's columns, and only then builds
 * entries from them. Make and Read must agree on column names, types and values per entry, so a
 * change to one needs the same change in the other.
 */
#include "Engine/Debug/DebugDrawSnapshot.h"

#include <nlohmann/json.hpp>

#include "Core/Logging/Log.h"
#include "Core/Math/MathUtility.h"
#include "Core/Misc/FileHelper.h"
#include "Engine/Engine/Engine.h"
#include "Engine/Engine/EngineGlobals.h"
#include "Engine/Engine/EngineLog.h"
#include "Engine/GameFramework/HUD.h"
#include "Engine/GameFramework/PlayerController.h"
#include "Engine/World/World.h"

namespace
{
	using nlohmann::json;

	// Gives the name stored in the "shape" column. VisualLogShapeFromName searches with this same
	// function, so a name is spelled in one place for both directions. The return after the switch
	// serves values outside the enumerators.
	const char* VisualLogShapeName(EVisualLogShape Shape)
	{
		switch (Shape)
		{
		case EVisualLogShape::Segment: return "Segment";
		case EVisualLogShape::Location: return "Location";
		case EVisualLogShape::Arrow: return "Arrow";
		case EVisualLogShape::Disc: return "Disc";
		case EVisualLogShape::Box: return "Box";
		case EVisualLogShape::Text: return "Text";
		}
		return "Text";
	}

	// Finds the shape by comparing Name, case included, with the name of each listed shape; Out
	// stays untouched when none matches. A new shape needs an entry in this list as well as a case
	// in VisualLogShapeName, else it is written but cannot be read.
	bool VisualLogShapeFromName(const std::string& Name, EVisualLogShape& Out)
	{
		for (const EVisualLogShape Shape : {EVisualLogShape::Segment, EVisualLogShape::Location, EVisualLogShape::Arrow, EVisualLogShape::Disc,
				 EVisualLogShape::Box, EVisualLogShape::Text})
		{
			if (Name == VisualLogShapeName(Shape))
			{
				Out = Shape;
				return true;
			}
		}
		return false;
	}

	void PushVector(json& Column, const FVector& V)
	{
		Column.push_back(V.X);
		Column.push_back(V.Y);
		Column.push_back(V.Z);
	}

	// Appends four numbers per colour in the order red, green, blue, alpha; ColorAt relies on that
	// order and on the stride of 4.
	void PushColor(json& Column, const FColor& C)
	{
		Column.push_back(C.R);
		Column.push_back(C.G);
		Column.push_back(C.B);
		Column.push_back(C.A);
	}

	// Column readers: each checks the member's presence, type and length before anything is read.
	struct FColumnReader
	{
		// The reader holds references, so the section and the error string must outlive it.
		const json& Object;
		const char* Where;
		FString& Error;

		// Expected counts array elements, not entries: 2 entries of a vector column need 6. The
		// result points into Object and is valid as long as the document lives; null means Error
		// has been set.
		const json* Get(const char* Name, size_t Expected, bool bStrings) const
		{
			const auto Found = Object.find(Name);
			if (Found == Object.end() || !Found->is_array() || Found->size() != Expected)
			{
				Error = FString::Printf(TEXT("%s: column \"%s\" is missing or does not hold %d values"), Where, Name, int32(Expected));
				return nullptr;
			}
			for (const json& Value : *Found)
			{
				// Booleans pass as numeric because Make writes the "shadow" column with them.
				// Checking every element here matters because nlohmann's get throws on a
				// mismatched type, while Read reports failure by its return value.
				if (bStrings ? !Value.is_string() : !(Value.is_number() || Value.is_boolean()))
				{
					Error = FString::Printf(TEXT("%s: column \"%s\" holds a value of the wrong type"), Where, Name);
					return nullptr;
				}
			}
			return &*Found;
		}
	};

	FVector VectorAt(const json& Column, size_t Index)
	{
		// Index counts entries: for index 2 the elements 6, 7 and 8 are read. The column's length
		// must have been checked before.
		return FVector(Column[Index * 3].get<double>(), Column[Index * 3 + 1].get<double>(), Column[Index * 3 + 2].get<double>());
	}

	FColor ColorAt(const json& Column, size_t Index)
	{
		// Clamping before the cast keeps a number outside the byte range from wrapping round: 300
		// becomes 255 and -5 becomes 0.
		auto Byte = [&Column](size_t I) { return uint8(FMath::Clamp(Column[I].get<int32>(), 0, 255)); };
		return FColor(Byte(Index * 4), Byte(Index * 4 + 1), Byte(Index * 4 + 2), Byte(Index * 4 + 3));
	}

	FString StringAt(const json& Column, size_t Index)
	{
		return FString(Column[Index].get<std::string>().c_str());
	}

	// Gives 0 for a missing column instead of an error. Read still fails in that case, because it
	// later asks FColumnReader for the same column, which reports it.
	size_t CountOf(const json& Object, const char* Name, size_t PerEntry)
	{
		const auto Found = Object.find(Name);
		return Found != Object.end() && Found->is_array() ? Found->size() / PerEntry : 0;
	}
} // namespace

// A null world still gives a document with every section: time 0, an empty name, an empty drawing
// and no HUD texts. On-screen messages and visual-log entries do not depend on World and are
// gathered either way.
nlohmann::json FDebugDrawSnapshot::Make(const UWorld* World, uint64 AfterVisualLogSerial)
{
	json Root = json::object();
	Root["format"] = FormatName;
	Root["version"] = Version;
	Root["gameTime"] = World ? World->GetTimeSeconds() : 0.0;
	Root["world"] = World ? std::string(*World->GetName()) : std::string();

	json Drawing = json::object();
	if (World)
	{
		World->GetDebugDrawRecorder().ExportTo(Drawing);
	}
	else
	{
		// Exporting a fresh recorder gives the section the recorder's own layout even without a
		// world, so readers need no special case.
		FDebugDrawRecorder().ExportTo(Drawing);
	}
	Root["drawing"] = std::move(Drawing);

	json Location = json::array(), Color = json::array(), Scale = json::array(), Shadow = json::array(), Text = json::array(),
		 Actor = json::array();
	if (World)
	{
		for (auto It = World->GetPlayerControllerIterator(); It; ++It)
		{
			const APlayerController* Controller = It->Get();
			const AHUD* HUD = Controller ? Controller->GetHUD() : nullptr;
			// A controller without a HUD adds nothing; the texts of the others follow one another
			// in a single list, without a mark of which player they came from.
			if (HUD == nullptr)
			{
				continue;
			}
			for (const FDebugTextInfo& Info : HUD->GetDebugTextList())
			{
				PushVector(Location, AHUD::GetDebugTextLocation(Info));
				PushColor(Color, Info.TextColor);
				Scale.push_back(Info.FontScale);
				Shadow.push_back(Info.bDrawShadow);
				Text.push_back(std::string(*Info.DebugText));
				// When there is no source actor an empty name is pushed, since leaving the element
				// out would shift the names of later texts.
				const AActor* Source = Info.SrcActor.Get();
				Actor.push_back(Source ? std::string(*Source->GetName()) : std::string());
			}
		}
	}
	// Each inner pair starts with a string, which makes nlohmann build an object from the list and
	// not an array of arrays.
	Root["hudTexts"] = json{{"location", std::move(Location)}, {"color", std::move(Color)}, {"scale", std::move(Scale)},
		{"shadow", std::move(Shadow)}, {"text", std::move(Text)}, {"actor", std::move(Actor)}};

	json Keys = json::array(), MessageColor = json::array(), TimeLeft = json::array(), MessageText = json::array();
	if (GEngine)
	{
		for (const FOnScreenDebugMessage& Message : GEngine->GetOnScreenDebugMessages().GetMessages())
		{
			// Keys are 64 bits wide, and many JSON readers hold numbers as doubles, which are
			// exact only up to 2^53. Written as text, a large key keeps all its digits.
			Keys.push_back(Message.Key == FOnScreenDebugMessageList::NoKey ? std::string("-1") : std::to_string(Message.Key));
			PushColor(MessageColor, Message.Color);
			// Stores what remains, not the full duration: a message of 5 seconds shown for 1.5
			// gives 3.5, and one past its time gives 0 instead of a negative number.
			TimeLeft.push_back(FMath::Max(0.f, Message.TimeToDisplay - Message.CurrentTimeDisplayed));
			MessageText.push_back(std::string(*Message.Text));
		}
	}
	Root["onScreen"] = json{{"key", std::move(Keys)}, {"color", std::move(MessageColor)}, {"timeLeft", std::move(TimeLeft)},
		{"text", std::move(MessageText)}};

	json VShape = json::array(), VStart = json::array(), VEnd = json::array(), VDirection = json::array(), VRadius = json::array(),
		 VThickness = json::array(), VColor = json::array(), VTime = json::array(), VVerbosity = json::array(), VOwner = json::array(),
		 VCategory = json::array(), VText = json::array();
	for (const FVisualLogEntry& Entry : FVisualLogger::Get().GetEntries())
	{
		// The bound is exclusive. With 10 passed in, entry 10 counts as already delivered and 11
		// is the first one taken.
		if (Entry.Serial <= AfterVisualLogSerial)
		{
			continue;
		}
		VShape.push_back(VisualLogShapeName(Entry.Shape));
		PushVector(VStart, Entry.Start);
		PushVector(VEnd, Entry.End);
		PushVector(VDirection, Entry.Direction);
		VRadius.push_back(Entry.Radius);
		VThickness.push_back(Entry.Thickness);
		PushColor(VColor, Entry.Color);
		VTime.push_back(Entry.WorldTime);
		// Stored as the enumerator's number, so the meaning of older snapshots depends on the
		// order of ELogVerbosity.
		VVerbosity.push_back(int32(Entry.Verbosity));
		VOwner.push_back(std::string(*Entry.OwnerName));
		VCategory.push_back(std::string(*Entry.Category.ToString()));
		VText.push_back(std::string(*Entry.Text));
	}
	Root["visualLog"] = json{{"shape", std::move(VShape)}, {"start", std::move(VStart)}, {"end", std::move(VEnd)},
		{"direction", std::move(VDirection)}, {"radius", std::move(VRadius)}, {"thickness", std::move(VThickness)}, {"color", std::move(VColor)},
		{"time", std::move(VTime)}, {"verbosity", std::move(VVerbosity)}, {"owner", std::move(VOwner)}, {"category", std::move(VCategory)},
		{"text", std::move(VText)}};
	return Root;
}

// The serial moves only after the file is saved. A failed write leaves it as it was, and the next
// successful one then includes the same entries, as far as the log still holds them.
bool FDebugDrawSnapshot::Write(const UWorld* World, const FString& FilePath, uint64& InOutVisualLogSerial)
{
	const json Document = Make(World, InOutVisualLogSerial);
	if (!FFileHelper::SaveStringToFile(FString(Document.dump().c_str()), *FilePath))
	{
		UE_LOG(LogEngine, Error, TEXT("Could not write the debug-draw snapshot %s"), *FilePath);
		return false;
	}
	// Takes the log's newest serial, not that of the last entry in Document. This is right as long
	// as nothing is logged between Make and this line; such an entry would be skipped by the next
	// snapshot too.
	InOutVisualLogSerial = FVisualLogger::Get().GetLastSerial();
	return true;
}

// Builds everything in a local object and moves it to Out at the end, so a failure at any check
// leaves Out unchanged. OutError is set at the check that fails.
bool FDebugDrawSnapshot::Read(const FString& Text, FDebugDrawSnapshotContents& Out, FString& OutError)
{
	// The last argument turns off parse exceptions; malformed text gives a discarded value
	// instead, which the next check catches.
	const json Root = json::parse(std::string(*Text), nullptr, false);
	if (Root.is_discarded() || !Root.is_object())
	{
		OutError = TEXT("the snapshot is not well-formed JSON (truncated or damaged)");
		return false;
	}
	const auto Format = Root.find("format");
	const auto FoundVersion = Root.find("version");
	// The type is tested before get, which would throw for a format that is not a string. Format
	// is checked before version so that a foreign JSON file is reported as such and not as a wrong
	// version.
	if (Format == Root.end() || !Format->is_string() || Format->get<std::string>() != FormatName)
	{
		OutError = TEXT("the file is not a debug-draw snapshot");
		return false;
	}
	if (FoundVersion == Root.end() || !FoundVersion->is_number_integer() || FoundVersion->get<int32>() != Version)
	{
		OutError = FString::Printf(TEXT("the snapshot is not of version %d"), Version);
		return false;
	}
	FDebugDrawSnapshotContents Read;
	const auto GameTime = Root.find("gameTime");
	const auto WorldName = Root.find("world");
	if (GameTime == Root.end() || !GameTime->is_number() || WorldName == Root.end() || !WorldName->is_string())
	{
		OutError = TEXT("the snapshot has no game time or world name");
		return false;
	}
	Read.GameTime = GameTime->get<double>();
	Read.WorldName = FString(WorldName->get<std::string>().c_str());

	const auto Drawing = Root.find("drawing");
	FString DrawingError;
	// A missing section ends the condition before ImportFrom runs, so DrawingError is then still
	// empty and the message below uses its own word.
	if (Drawing == Root.end() || !FDebugDrawRecorder::ImportFrom(*Drawing, Read.Drawing, &DrawingError))
	{
		OutError = FString::Printf(TEXT("drawing: %s"), Drawing == Root.end() ? TEXT("missing") : *DrawingError);
		return false;
	}

	// Returns a pointer into Root, which stays alive and unchanged until Read returns.
	auto Section = [&Root, &OutError](const char* Name) -> const json* {
		const auto Found = Root.find(Name);
		if (Found == Root.end() || !Found->is_object())
		{
			OutError = FString::Printf(TEXT("%s: missing"), Name);
			return nullptr;
		}
		return &*Found;
	};

	const json* Hud = Section("hudTexts");
	if (Hud == nullptr)
	{
		return false;
	}
	{
		// The "text" column sets the number of entries and the others are measured against it: 2
		// texts require 6 location values, 8 colour values and 2 of each remaining column.
		const size_t Count = CountOf(*Hud, "text", 1);
		const FColumnReader Reader{*Hud, "hudTexts", OutError};
		const json* Location = Reader.Get("location", Count * 3, false);
		// After the first failing column the rest become null without being looked at. OutError
		// thus keeps the first reason, and testing the last pointer is enough to know that all
		// columns are good.
		const json* Color = Location ? Reader.Get("color", Count * 4, false) : nullptr;
		const json* Scale = Color ? Reader.Get("scale", Count, false) : nullptr;
		const json* Shadow = Scale ? Reader.Get("shadow", Count, false) : nullptr;
		const json* TextColumn = Shadow ? Reader.Get("text", Count, true) : nullptr;
		const json* Actor = TextColumn ? Reader.Get("actor", Count, true) : nullptr;
		if (Actor == nullptr)
		{
			return false;
		}
		for (size_t I = 0; I < Count; ++I)
		{
			FDebugDrawSnapshotText& Entry = Read.HudTexts.AddDefaulted_GetRef();
			Entry.Location = VectorAt(*Location, I);
			Entry.Color = ColorAt(*Color, I);
			Entry.Scale = (*Scale)[I].get<float>();
			// The column check lets both booleans and numbers through, so both are handled: any
			// number other than 0 means a shadow.
			Entry.bShadow = (*Shadow)[I].is_boolean() ? (*Shadow)[I].get<bool>() : (*Shadow)[I].get<double>() != 0.0;
			Entry.Text = StringAt(*TextColumn, I);
			Entry.ActorName = StringAt(*Actor, I);
		}
	}

	const json* OnScreen = Section("onScreen");
	if (OnScreen == nullptr)
	{
		return false;
	}
	{
		const size_t Count = CountOf(*OnScreen, "text", 1);
		const FColumnReader Reader{*OnScreen, "onScreen", OutError};
		const json* Key = Reader.Get("key", Count, true);
		const json* Color = Key ? Reader.Get("color", Count * 4, false) : nullptr;
		const json* TimeLeft = Color ? Reader.Get("timeLeft", Count, false) : nullptr;
		const json* TextColumn = TimeLeft ? Reader.Get("text", Count, true) : nullptr;
		if (TextColumn == nullptr)
		{
			return false;
		}
		for (size_t I = 0; I < Count; ++I)
		{
			FOnScreenDebugMessage& Message = Read.OnScreen.AddDefaulted_GetRef();
			const std::string KeyText = (*Key)[I].get<std::string>();
			char* End = nullptr;
			// End is left at the first character that was not consumed, which is how trailing text
			// is found: "42" ends at the terminator and gives 42, "42a" stops at the letter and is
			// refused below.
			const unsigned long long Parsed = std::strtoull(KeyText.c_str(), &End, 10);
			if (KeyText == "-1")
			{
				Message.Key = FOnScreenDebugMessageList::NoKey;
			}
			else if (KeyText.empty() || End == nullptr || *End != '\0')
			{
				OutError = TEXT("onScreen: a key that is not a number");
				return false;
			}
			else
			{
				Message.Key = uint64(Parsed);
			}
			Message.Color = ColorAt(*Color, I);
			// The remaining time becomes the whole display time, with the elapsed time left at its
			// default. A 5-second message captured after 1.5 seconds comes back as one of 3.5
			// seconds.
			Message.TimeToDisplay = (*TimeLeft)[I].get<float>();
			Message.Text = StringAt(*TextColumn, I);
		}
	}

	const json* VisualLog = Section("visualLog");
	if (VisualLog == nullptr)
	{
		return false;
	}
	{
		// Here "shape" sets the number of entries, not "text" as in the two sections before.
		const size_t Count = CountOf(*VisualLog, "shape", 1);
		const FColumnReader Reader{*VisualLog, "visualLog", OutError};
		const json* Shape = Reader.Get("shape", Count, true);
		const json* Start = Shape ? Reader.Get("start", Count * 3, false) : nullptr;
		const json* End = Start ? Reader.Get("end", Count * 3, false) : nullptr;
		const json* Direction = End ? Reader.Get("direction", Count * 3, false) : nullptr;
		const json* Radius = Direction ? Reader.Get("radius", Count, false) : nullptr;
		const json* Thickness = Radius ? Reader.Get("thickness", Count, false) : nullptr;
		const json* Color = Thickness ? Reader.Get("color", Count * 4, false) : nullptr;
		const json* Time = Color ? Reader.Get("time", Count, false) : nullptr;
		const json* Verbosity = Time ? Reader.Get("verbosity", Count, false) : nullptr;
		const json* Owner = Verbosity ? Reader.Get("owner", Count, true) : nullptr;
		const json* Category = Owner ? Reader.Get("category", Count, true) : nullptr;
		const json* TextColumn = Category ? Reader.Get("text", Count, true) : nullptr;
		if (TextColumn == nullptr)
		{
			return false;
		}
		for (size_t I = 0; I < Count; ++I)
		{
			// The serial is not part of the document, so entries read back keep the default one
			// and cannot be used to continue a series of snapshots.
			FVisualLogEntry& Entry = Read.VisualLog.AddDefaulted_GetRef();
			// One unknown name fails the whole read; the entries built so far are dropped with the
			// local object.
			if (!VisualLogShapeFromName((*Shape)[I].get<std::string>(), Entry.Shape))
			{
				OutError = TEXT("visualLog: an unknown shape");
				return false;
			}
			Entry.Start = VectorAt(*Start, I);
			Entry.End = VectorAt(*End, I);
			Entry.Direction = VectorAt(*Direction, I);
			Entry.Radius = (*Radius)[I].get<float>();
			Entry.Thickness = (*Thickness)[I].get<float>();
			Entry.Color = ColorAt(*Color, I);
			Entry.WorldTime = (*Time)[I].get<double>();
			// Clamped before the cast, so a number from outside the known levels ends at the
			// nearest bound instead of becoming an undefined level.
			Entry.Verbosity = ELogVerbosity::Type(FMath::Clamp((*Verbosity)[I].get<int32>(), 0, int32(ELogVerbosity::VeryVerbose)));
			Entry.OwnerName = StringAt(*Owner, I);
			Entry.Category = FName(*StringAt(*Category, I));
			Entry.Text = StringAt(*TextColumn, I);
		}
	}
	Out = std::move(Read);
	return true;
}
