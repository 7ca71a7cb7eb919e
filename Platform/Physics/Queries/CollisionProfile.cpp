/*
 * Parses collision channel and profile definitions from engine ini lines and answers lookups on
 * them by name, channel or query index. Each load turns a line into key/value pairs with the text
 * helpers, builds the channel list first because profiles refer to it for names and default
 * responses, then publishes a copy of the finished profiles through an atomic pointer. Profile
 * lookups by name read that copy without a lock, while the other instance lookups take the mutex
 * shared. Methods ending in Locked expect the caller to hold the mutex already.
 */
#include "Physics/Queries/CollisionProfile.h"

#include <mutex>

#include "Core/Config/ConfigCache.h"
#include "Core/Containers/Map.h"
#include "Physics/Scene/PhysicsLog.h"

namespace
{
const TCHAR* const ProfileSection = TEXT("/Script/Engine.CollisionProfile");

// Pairs a channel with its name without the ECC_ prefix. The table is searched both ways, from
// name to channel and from channel to name.
struct FEngineChannelName
{
	const TCHAR* Name;
	ECollisionChannel Channel;
};

const FEngineChannelName EngineChannels[] = {
	{TEXT("WorldStatic"), ECC_WorldStatic},
	{TEXT("WorldDynamic"), ECC_WorldDynamic},
	{TEXT("Pawn"), ECC_Pawn},
	{TEXT("Visibility"), ECC_Visibility},
	{TEXT("Camera"), ECC_Camera},
	{TEXT("PhysicsBody"), ECC_PhysicsBody},
	{TEXT("Vehicle"), ECC_Vehicle},
	{TEXT("Destructible"), ECC_Destructible},
};

/** "ECC_GameTraceChannel7" or "ECC_Pawn" style enumerator names. */
ECollisionChannel ParseChannelEnumerator(const FString& Text)
{
	if (!Text.StartsWith(TEXT("ECC_")))
	{
		return ECC_MAX;
	}
	// Drops the four characters of "ECC_", so "ECC_Pawn" is compared as "Pawn".
	const FString Rest = Text.RightChop(4);
	for (const FEngineChannelName& Entry : EngineChannels)
	{
		if (Rest.Equals(Entry.Name, ESearchCase::IgnoreCase))
		{
			return Entry.Channel;
		}
	}
	const FString GamePrefix = TEXT("GameTraceChannel");
	if (Rest.StartsWith(GamePrefix) && Rest.RightChop(GamePrefix.Len()).IsNumeric())
	{
		// "ECC_GameTraceChannel7" leaves "7" here, which becomes ECC_GameTraceChannel1 + 6. The
		// range check keeps 0 or 19 from being cast to a channel outside the game block; those
		// fall through to ECC_MAX.
		const int32 Number = FCString::Atoi(*Rest.RightChop(GamePrefix.Len()));
		if (Number >= 1 && Number <= 18)
		{
			return static_cast<ECollisionChannel>(ECC_GameTraceChannel1 + Number - 1);
		}
	}
	return ECC_MAX;
}

// Accepts the value with or without its ECR_ prefix. Out is written only on success, so a caller's
// preset value survives unrecognised text.
bool ParseResponse(const FString& Text, ECollisionResponse& Out)
{
	if (Text.Equals(TEXT("ECR_Ignore"), ESearchCase::IgnoreCase) || Text.Equals(TEXT("Ignore"), ESearchCase::IgnoreCase))
	{
		Out = ECR_Ignore;
		return true;
	}
	if (Text.Equals(TEXT("ECR_Overlap"), ESearchCase::IgnoreCase) || Text.Equals(TEXT("Overlap"), ESearchCase::IgnoreCase))
	{
		Out = ECR_Overlap;
		return true;
	}
	if (Text.Equals(TEXT("ECR_Block"), ESearchCase::IgnoreCase) || Text.Equals(TEXT("Block"), ESearchCase::IgnoreCase))
	{
		Out = ECR_Block;
		return true;
	}
	return false;
}

bool ParseCollisionEnabled(const FString& Text, ECollisionEnabled::Type& Out)
{
	static const struct
	{
		const TCHAR* Name;
		ECollisionEnabled::Type Value;
	} Values[] = {
		{TEXT("NoCollision"), ECollisionEnabled::NoCollision},
		{TEXT("QueryOnly"), ECollisionEnabled::QueryOnly},
		{TEXT("PhysicsOnly"), ECollisionEnabled::PhysicsOnly},
		{TEXT("QueryAndPhysics"), ECollisionEnabled::QueryAndPhysics},
		{TEXT("ProbeOnly"), ECollisionEnabled::ProbeOnly},
		{TEXT("QueryAndProbe"), ECollisionEnabled::QueryAndProbe},
	};
	FString Name = Text;
	if (Name.StartsWith(TEXT("ECollisionEnabled::")))
	{
		// 19 is the length of "ECollisionEnabled::", so qualified and bare enumerator names
		// compare alike.
		Name = Name.RightChop(19);
	}
	for (const auto& Entry : Values)
	{
		if (Name.Equals(Entry.Name, ESearchCase::IgnoreCase))
		{
			Out = Entry.Value;
			return true;
		}
	}
	return false;
}

// Any text other than True or 1 reads as false; a misspelt flag does not make its entry malformed.
bool ParseBool(const FString& Text) { return Text.Equals(TEXT("True"), ESearchCase::IgnoreCase) || Text == TEXT("1"); }

FString Unquote(const FString& Text)
{
	FString Trimmed = Text.TrimStartAndEnd();
	// The length check stops a lone quote character from counting as both the opening and the
	// closing quote.
	if (Trimmed.Len() >= 2 && Trimmed.StartsWith(TEXT("\"")) && Trimmed.EndsWith(TEXT("\"")))
	{
		return Trimmed.Mid(1, Trimmed.Len() - 2);
	}
	return Trimmed;
}

/**
 * Splits "(A=1,B="x,y",C=((D=2)))" into its top-level key/value pairs. False when the parentheses or
 * quotes do not balance.
 */
bool ParseStruct(const FString& Text, TArray<TPair<FString, FString>>& OutPairs)
{
	FString Body = Text.TrimStartAndEnd();
	// Without the length check a single character could be tested as both the opening and the
	// closing parenthesis.
	if (Body.Len() < 2 || !Body.StartsWith(TEXT("(")) || !Body.EndsWith(TEXT(")")))
	{
		return false;
	}
	Body = Body.Mid(1, Body.Len() - 2);
	// Points into Body's own buffer, so Body must not change while the scan below runs.
	const TCHAR* Chars = *Body;
	const int32 Length = Body.Len();
	int32 Depth = 0;
	bool bInQuotes = false;
	int32 PartStart = 0;
	// Emits the text from PartStart up to End as one pair and moves PartStart past the comma.
	// Values keep their quotes and nested parentheses: the example above gives A with 1, B with
	// "x,y" still quoted, and C with ((D=2)).
	auto EmitPart = [&](int32 End) -> bool {
		const FString Part = Body.Mid(PartStart, End - PartStart).TrimStartAndEnd();
		PartStart = End + 1;
		// Empty parts are skipped, so a trailing comma or an empty "()" is accepted.
		if (Part.IsEmpty())
		{
			return true;
		}
		// Splitting at the first equals sign leaves later ones in the value, as in C=((D=2)). A
		// part with no equals sign, or with nothing before it, fails the parse.
		const int32 Equals = Part.Find(TEXT("="));
		if (Equals <= 0)
		{
			return false;
		}
		OutPairs.Add(TPair<FString, FString>(Part.Left(Equals).TrimStartAndEnd(), Part.Mid(Equals + 1).TrimStartAndEnd()));
		return true;
	};
	for (int32 Index = 0; Index < Length; ++Index)
	{
		const TCHAR Char = Chars[Index];
		if (Char == '"')
		{
			bInQuotes = !bInQuotes;
		}
		else if (!bInQuotes && Char == '(')
		{
			++Depth;
		}
		else if (!bInQuotes && Char == ')')
		{
			if (--Depth < 0)
			{
				return false;
			}
		}
		else if (!bInQuotes && Depth == 0 && Char == ',')
		{
			if (!EmitPart(Index))
			{
				return false;
			}
		}
	}
	if (Depth != 0 || bInQuotes)
	{
		return false;
	}
	// The last pair has no comma after it, so it is emitted here. Pairs added before a failure
	// stay in OutPairs, which is why callers must check the result.
	return EmitPart(Length);
}

/** "((Channel="Pawn",Response=ECR_Ignore),(...))" into its element structs. */
bool SplitStructList(const FString& Text, TArray<FString>& OutElements)
{
	FString Body = Text.TrimStartAndEnd();
	// An empty list is valid: a profile without CustomResponses gets here with empty text and
	// keeps the default responses.
	if (Body.IsEmpty())
	{
		return true;
	}
	if (!Body.StartsWith(TEXT("(")) || !Body.EndsWith(TEXT(")")))
	{
		return false;
	}
	Body = Body.Mid(1, Body.Len() - 2);
	int32 Depth = 0;
	int32 ElementStart = INDEX_NONE;
	bool bInQuotes = false;
	for (int32 Index = 0; Index < Body.Len(); ++Index)
	{
		const TCHAR Char = (*Body)[Index];
		if (Char == '"')
		{
			bInQuotes = !bInQuotes;
		}
		else if (!bInQuotes && Char == '(')
		{
			// Depth goes from 0 to 1 only at an element's outer parenthesis, so nested ones do not
			// start a new element.
			if (Depth++ == 0)
			{
				ElementStart = Index;
			}
		}
		else if (!bInQuotes && Char == ')')
		{
			if (--Depth < 0)
			{
				return false;
			}
			if (Depth == 0)
			{
				// The + 1 includes the closing parenthesis, because ParseStruct expects each
				// element with its outer pair intact. Text between elements is ignored.
				OutElements.Add(Body.Mid(ElementStart, Index - ElementStart + 1));
			}
		}
	}
	return Depth == 0 && !bInQuotes;
}
} // namespace

UCollisionProfile* UCollisionProfile::Get()
{
	// A function-local static is initialised once even when several threads arrive together. The
	// instance is never deleted, so the pointer stays valid for the life of the process. GConfig
	// has to be set up before the first call, or the profiles stay empty until a reload.
	static UCollisionProfile* Instance = [] {
		auto* Profiles = new UCollisionProfile();
		Profiles->ReloadFromConfig();
		return Profiles;
	}();
	return Instance;
}

void UCollisionProfile::ReloadFromConfig()
{
	TArray<FString> ChannelLines;
	TArray<FString> ProfileLines;
	if (GConfig != nullptr)
	{
		GConfig->GetArray(ProfileSection, TEXT("DefaultChannelResponses"), ChannelLines, GEngineIni);
		GConfig->GetArray(ProfileSection, TEXT("Profiles"), ProfileLines, GEngineIni);
	}
	if (ProfileLines.Num() == 0)
	{
		UE_LOG(LogPhysics, Warning, TEXT("No collision profiles in [%s] of the engine ini"), ProfileSection);
	}
	// Runs even when nothing was read, so a reload without config lines clears the earlier
	// channels and profiles.
	LoadFromLines(ChannelLines, ProfileLines);
}

// Replaces the whole configuration in two passes, channels and then profiles. A malformed line is
// logged, counted and skipped without stopping the rest, and the count covers both passes.
int32 UCollisionProfile::LoadFromLines(const TArray<FString>& ChannelLines, const TArray<FString>& ProfileLines)
{
	int32 Failures = 0;
	TArray<FCustomChannelSetup> NewChannels;
	for (const FString& Line : ChannelLines)
	{
		TArray<TPair<FString, FString>> Pairs;
		FCustomChannelSetup Setup;
		bool bValid = ParseStruct(Line, Pairs);
		bool bHasChannel = false;
		for (const TPair<FString, FString>& Pair : Pairs)
		{
			if (Pair.Key == TEXT("Channel"))
			{
				Setup.Channel = ParseChannelEnumerator(Unquote(Pair.Value));
				// An unknown enumerator yields ECC_MAX, which must not reach SetResponse or the
				// channel list.
				bHasChannel = Setup.Channel != ECC_MAX;
			}
			else if (Pair.Key == TEXT("DefaultResponse"))
			{
				bValid &= ParseResponse(Unquote(Pair.Value), Setup.DefaultResponse);
			}
			else if (Pair.Key == TEXT("bTraceType"))
			{
				Setup.bTraceType = ParseBool(Unquote(Pair.Value));
			}
			else if (Pair.Key == TEXT("bStaticObject"))
			{
				Setup.bStaticObject = ParseBool(Unquote(Pair.Value));
			}
			else if (Pair.Key == TEXT("Name"))
			{
				Setup.Name = FName(*Unquote(Pair.Value));
			}
		}
		if (!bValid || !bHasChannel || Setup.Name.IsNone())
		{
			UE_LOG(LogPhysics, Error, TEXT("Malformed collision channel entry skipped: %s"), *Line);
			++Failures;
			continue;
		}
		NewChannels.Add(Setup);
	}

	// Channel lines are parsed into a local list before this point, so the lock is taken only once
	// shared state changes. It is then held to the end, so locked readers never see new channels
	// beside old profiles.
	std::unique_lock Guard(Mutex);
	Channels = NewChannels;
	Profiles.Reset();
	// Every channel starts at block and each configured channel then sets its own response. If two
	// entries name the same channel, the later one wins here.
	const FCollisionResponseContainer Defaults = [this] {
		FCollisionResponseContainer Container(ECR_Block);
		for (const FCustomChannelSetup& Setup : Channels)
		{
			Container.SetResponse(Setup.Channel, Setup.DefaultResponse);
		}
		return Container;
	}();

	for (const FString& Line : ProfileLines)
	{
		TArray<TPair<FString, FString>> Pairs;
		FCollisionResponseTemplate Template;
		Template.ResponseToChannels = Defaults;
		bool bValid = ParseStruct(Line, Pairs);
		FString CustomResponses;
		for (const TPair<FString, FString>& Pair : Pairs)
		{
			const FString Value = Unquote(Pair.Value);
			if (Pair.Key == TEXT("Name"))
			{
				Template.Name = FName(*Value);
			}
			else if (Pair.Key == TEXT("CollisionEnabled"))
			{
				bValid &= ParseCollisionEnabled(Value, Template.CollisionEnabled);
			}
			else if (Pair.Key == TEXT("ObjectTypeName"))
			{
				Template.ObjectTypeName = FName(*Value);
				// The mutex is already held exclusively and std::shared_mutex is not recursive, so
				// FindChannel must not be called here. Channels already holds the new list, so a
				// profile can use a name defined in the same load.
				Template.ObjectType = FindChannelLocked(Template.ObjectTypeName);
				bValid &= Template.ObjectType != ECC_MAX;
			}
			else if (Pair.Key == TEXT("CustomResponses"))
			{
				CustomResponses = Pair.Value;
			}
			else if (Pair.Key == TEXT("HelpMessage"))
			{
				Template.HelpMessage = Value;
			}
			else if (Pair.Key == TEXT("bCanModify"))
			{
				Template.bCanModify = ParseBool(Value);
			}
		}
		TArray<FString> ResponseEntries;
		bValid &= SplitStructList(CustomResponses, ResponseEntries);
		for (const FString& Entry : ResponseEntries)
		{
			TArray<TPair<FString, FString>> ResponsePairs;
			ECollisionChannel Channel = ECC_MAX;
			ECollisionResponse Response = ECR_Block;
			bool bHasResponse = false;
			bValid &= ParseStruct(Entry, ResponsePairs);
			for (const TPair<FString, FString>& Pair : ResponsePairs)
			{
				if (Pair.Key == TEXT("Channel"))
				{
					Channel = FindChannelLocked(FName(*Unquote(Pair.Value)));
				}
				else if (Pair.Key == TEXT("Response"))
				{
					bHasResponse = ParseResponse(Unquote(Pair.Value), Response);
				}
			}
			// One unknown channel or response rejects the whole profile, not just that entry, so a
			// profile is never stored with some of its overrides missing.
			bValid &= Channel != ECC_MAX && bHasResponse;
			if (Channel != ECC_MAX && bHasResponse)
			{
				Template.ResponseToChannels.SetResponse(Channel, Response);
			}
		}
		if (!bValid || Template.Name.IsNone())
		{
			UE_LOG(LogPhysics, Error, TEXT("Malformed collision profile skipped: %s"), *Line);
			++Failures;
			continue;
		}
		// Reached only when the line has no ObjectTypeName, since an empty or unknown name has
		// failed above. ObjectType is then still its default, ECC_WorldStatic, and the name is
		// filled in to match.
		if (Template.ObjectTypeName.IsNone())
		{
			Template.ObjectTypeName = GetChannelNameLockedFree(Template.ObjectType);
		}
		bool bReplaced = false;
		// Replacing in place keeps names unique and keeps the profile at the position of its first
		// definition.
		for (FCollisionResponseTemplate& Existing : Profiles)
		{
			if (Existing.Name == Template.Name)
			{
				// A later definition (a per-user override) replaces an earlier one.
				Existing = Template;
				bReplaced = true;
			}
		}
		if (!bReplaced)
		{
			Profiles.Add(Template);
		}
	}
	auto NewSnapshot = std::make_unique<FProfileSnapshot>();
	NewSnapshot->Profiles = Profiles;
	// The release store pairs with the acquire load in FindProfileInSnapshot: a reader that sees
	// the new pointer also sees the filled array. The snapshot must not be modified after this.
	Snapshot.store(NewSnapshot.get(), std::memory_order_release);
	// Moving the unique_ptr does not move the snapshot itself, so the raw pointer just published
	// stays valid.
	Snapshots.push_back(std::move(NewSnapshot));
	return Failures;
}

// The returned pointer outlives later loads because old snapshots are kept, so callers can read
// through it without a lock. It may then describe the configuration before a reload. Null means an
// unknown name or that nothing has been loaded yet.
const FCollisionResponseTemplate* UCollisionProfile::FindProfileInSnapshot(FName ProfileName) const
{
	const FProfileSnapshot* Current = Snapshot.load(std::memory_order_acquire);
	if (Current == nullptr)
	{
		return nullptr;
	}
	for (const FCollisionResponseTemplate& Template : Current->Profiles)
	{
		if (Template.Name == ProfileName)
		{
			return &Template;
		}
	}
	return nullptr;
}

// Tries configured names first, then engine names, then enumerator text such as "ECC_Pawn". A
// configured channel therefore takes precedence over an engine channel of the same name. The
// caller holds the mutex, shared or exclusive.
ECollisionChannel UCollisionProfile::FindChannelLocked(FName ChannelName) const
{
	if (ChannelName.IsNone())
	{
		return ECC_MAX;
	}
	const FString Text = ChannelName.ToString();
	for (const FCustomChannelSetup& Setup : Channels)
	{
		if (Setup.Name == ChannelName)
		{
			return Setup.Channel;
		}
	}
	for (const FEngineChannelName& Entry : EngineChannels)
	{
		if (Text.Equals(Entry.Name, ESearchCase::IgnoreCase))
		{
			return Entry.Channel;
		}
	}
	return ParseChannelEnumerator(Text);
}

bool UCollisionProfile::GetProfileTemplate(FName ProfileName, FCollisionResponseTemplate& OutTemplate) const
{
	const FCollisionResponseTemplate* Template = FindProfileInSnapshot(ProfileName);
	if (Template == nullptr)
	{
		return false;
	}
	OutTemplate = *Template;
	return true;
}

bool UCollisionProfile::GetChannelAndResponseParams(FName ProfileName, ECollisionChannel& OutChannel, FCollisionResponseParams& OutResponseParams) const
{
	const FCollisionResponseTemplate* Template = FindProfileInSnapshot(ProfileName);
	if (Template == nullptr)
	{
		return false;
	}
	OutChannel = Template->ObjectType;
	// Only the response container is written; other members of OutResponseParams keep the caller's
	// values. The profile's CollisionEnabled is not consulted, so a NoCollision profile also
	// succeeds.
	OutResponseParams.CollisionResponse = Template->ResponseToChannels;
	return true;
}

int32 UCollisionProfile::GetNumOfProfiles() const
{
	std::shared_lock Guard(Mutex);
	return Profiles.Num();
}

TArray<FName> UCollisionProfile::GetProfileNames() const
{
	std::shared_lock Guard(Mutex);
	TArray<FName> Names;
	for (const FCollisionResponseTemplate& Template : Profiles)
	{
		Names.Add(Template.Name);
	}
	return Names;
}

ECollisionChannel UCollisionProfile::FindChannel(FName ChannelName) const
{
	std::shared_lock Guard(Mutex);
	return FindChannelLocked(ChannelName);
}

FName UCollisionProfile::GetChannelName(ECollisionChannel Channel) const
{
	std::shared_lock Guard(Mutex);
	// Configured names come first, as in FindChannelLocked, so a renamed engine channel reports
	// its configured name. A channel with neither kind of name gives NAME_None.
	for (const FCustomChannelSetup& Setup : Channels)
	{
		if (Setup.Channel == Channel)
		{
			return Setup.Name;
		}
	}
	return GetChannelNameLockedFree(Channel);
}

// Reads only the constant table, so it can be called with or without the mutex held.
FName UCollisionProfile::GetChannelNameLockedFree(ECollisionChannel Channel)
{
	for (const FEngineChannelName& Entry : EngineChannels)
	{
		if (Entry.Channel == Channel)
		{
			return FName(Entry.Name);
		}
	}
	return NAME_None;
}

FCollisionResponseContainer UCollisionProfile::GetDefaultResponseContainer() const
{
	std::shared_lock Guard(Mutex);
	// Built by the same rule as the defaults in LoadFromLines; the two must stay in step, or
	// profiles would start from different responses than this reports.
	FCollisionResponseContainer Container(ECR_Block);
	for (const FCustomChannelSetup& Setup : Channels)
	{
		Container.SetResponse(Setup.Channel, Setup.DefaultResponse);
	}
	return Container;
}

// Defines the numbering behind trace and object type indices, used by the conversions in both
// directions. Trace types start with Visibility at 0 and Camera at 1, so the first configured
// trace channel is 2; object types have six fixed entries, so the first configured one is 6.
// Reordering the fixed lists changes what existing indices mean.
TArray<ECollisionChannel> UCollisionProfile::GetTypeChannelsLocked(bool bTraceType) const
{
	TArray<ECollisionChannel> Result;
	if (bTraceType)
	{
		Result = {ECC_Visibility, ECC_Camera};
	}
	else
	{
		Result = {ECC_WorldStatic, ECC_WorldDynamic, ECC_Pawn, ECC_PhysicsBody, ECC_Vehicle, ECC_Destructible};
	}
	// Configured channels follow in channel order.
	for (int32 Channel = ECC_EngineTraceChannel1; Channel < KESTRUNE_NUM_COLLISION_CHANNELS; ++Channel)
	{
		for (const FCustomChannelSetup& Setup : Channels)
		{
			if (Setup.Channel == Channel && Setup.bTraceType == bTraceType)
			{
				Result.Add(Setup.Channel);
			}
		}
	}
	return Result;
}

ECollisionChannel UCollisionProfile::ConvertToCollisionChannel(bool bTraceType, int32 Index) const
{
	std::shared_lock Guard(Mutex);
	const TArray<ECollisionChannel> TypeChannels = GetTypeChannelsLocked(bTraceType);
	// A negative or too large index gives ECC_MAX instead of reading outside the array.
	return TypeChannels.IsValidIndex(Index) ? TypeChannels[Index] : ECC_MAX;
}

ETraceTypeQuery UCollisionProfile::ConvertToTraceType(ECollisionChannel Channel) const
{
	std::shared_lock Guard(Mutex);
	const int32 Index = GetTypeChannelsLocked(true).Find(Channel);
	// The position in the list is cast directly to the query type, so the enumerators must count
	// from 0 in the same order. This makes the conversion the inverse of
	// ConvertToCollisionChannel.
	return Index == INDEX_NONE ? TraceTypeQuery_MAX : static_cast<ETraceTypeQuery>(Index);
}

EObjectTypeQuery UCollisionProfile::ConvertToObjectType(ECollisionChannel Channel) const
{
	std::shared_lock Guard(Mutex);
	const int32 Index = GetTypeChannelsLocked(false).Find(Channel);
	return Index == INDEX_NONE ? ObjectTypeQuery_MAX : static_cast<EObjectTypeQuery>(Index);
}
