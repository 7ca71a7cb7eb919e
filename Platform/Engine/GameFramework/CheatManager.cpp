/*
 * Turns a line typed in the player's console into a typed call on the cheat manager or one of its
 * extensions, and hands lines that neither knows to the console manager. The first word selects an
 * entry in a per-class function table, and the rest of the line goes to that entry's invoker as
 * raw text. The argument reader splits such text into tokens, which the ParseArg overloads convert
 * or refuse with a message. A registry shared by the cheat managers announces each new one to
 * listeners, and replays the live ones to listeners that register late.
 */
#include "Engine/GameFramework/CheatManager.h"

#include "Core/Console/ConsoleManager.h"
#include "Engine/GameFramework/PlayerController.h"
#include "Engine/World/World.h"

#include <algorithm>
#include <cctype>
#include <charconv>
#include <cmath>
#include <cstdlib>
#include <limits>
#include <mutex>
#include <string_view>
#include <unordered_map>

DEFINE_LOG_CATEGORY(LogCheatManager);

namespace
{
	// The cast matters: std::isspace is undefined for negative values, which a plain char can hold
	// for bytes above 127.
	bool IsSpace(char Character)
	{
		return std::isspace(static_cast<unsigned char>(Character)) != 0;
	}

	// The result points into the caller's characters, so it must not outlive them.
	std::string_view TrimView(std::string_view Text)
	{
		while (!Text.empty() && IsSpace(Text.front()))
		{
			Text.remove_prefix(1);
		}
		while (!Text.empty() && IsSpace(Text.back()))
		{
			Text.remove_suffix(1);
		}
		return Text;
	}

	const TCHAR* ArgTypeName(EExecArgType Type)
	{
		switch (Type)
		{
		case EExecArgType::Int:
			return TEXT("int");
		case EExecArgType::Float:
			return TEXT("float");
		case EExecArgType::Bool:
			return TEXT("bool");
		case EExecArgType::String:
			return TEXT("string");
		case EExecArgType::Name:
			return TEXT("name");
		}
		return TEXT("?");
	}

	// Registrations and live cheat managers. Game thread only.
	struct FCheatManagerRegistry
	{
		FOnCheatManagerCreated OnCreated;
		// Weak entries, so being listed does not keep a manager alive. Dead ones are pruned when
		// another manager is created or destroyed.
		TArray<TWeakObjectPtr<UCheatManager>> LiveManagers;

		static FCheatManagerRegistry& Get()
		{
			static FCheatManagerRegistry Registry;
			return Registry;
		}
	};
}

// ---- Argument reading ---------------------------------------------------------------------------

FExecArgumentReader::FExecArgumentReader(const FString& InText) : Text(InText.ToStdString())
{
	// Between calls Position rests on the start of a token or at the end of the text. IsAtEnd
	// relies on this, so trailing spaces do not count as another argument.
	SkipSpace();
}

void FExecArgumentReader::SkipSpace()
{
	while (Position < Text.size() && IsSpace(Text[Position]))
	{
		++Position;
	}
}

bool FExecArgumentReader::IsAtEnd() const
{
	return Position >= Text.size();
}

// Returning false has two meanings: with an empty OutError the arguments have run out, with a
// filled one the text is malformed. OutToken is left untouched in both cases.
bool FExecArgumentReader::Next(FString& OutToken, FString& OutError)
{
	OutError.Empty();
	if (IsAtEnd())
	{
		return false;
	}
	if (Text[Position] == '"')
	{
		// There is no escape character, so the next quote always closes the token. Spaces inside
		// the quotes are kept, and "" yields an empty token. Text straight after the closing quote
		// starts a new token: "a b"c reads as a b, then c.
		const size_t Close = Text.find('"', Position + 1);
		if (Close == std::string::npos)
		{
			OutError = TEXT("a quoted argument is not closed");
			return false;
		}
		OutToken = FString(std::string_view(Text).substr(Position + 1, Close - Position - 1));
		Position = Close + 1;
	}
	else
	{
		const size_t Start = Position;
		while (Position < Text.size() && !IsSpace(Text[Position]))
		{
			++Position;
		}
		OutToken = FString(std::string_view(Text).substr(Start, Position - Start));
	}
	SkipSpace();
	return true;
}

// Takes everything left as one string and moves to the end, so a last argument can hold spaces
// without being quoted.
FString FExecArgumentReader::Rest()
{
	std::string_view Remainder = TrimView(std::string_view(Text).substr(std::min(Position, Text.size())));
	Position = Text.size();
	// One enclosing pair of quotes is dropped, but only if no quote lies between them: "a b"
	// becomes a b, while "a" "b" stays whole, since its outer quotes belong to different words.
	// The size check keeps a lone quote from counting as both ends.
	if (Remainder.size() >= 2 && Remainder.front() == '"' && Remainder.back() == '"' &&
		Remainder.substr(1, Remainder.size() - 2).find('"') == std::string_view::npos)
	{
		Remainder = Remainder.substr(1, Remainder.size() - 2);
	}
	return FString(Remainder);
}

namespace Kestrune::ExecPrivate
{
	bool ParseArg(const FString& Token, int32& OutValue, FString& OutError)
	{
		std::string_view Text = Token.ToStdString();
		if (!Text.empty() && Text.front() == '+')
		{
			// std::from_chars takes a minus sign but not a plus, so +5 is parsed as 5.
			Text.remove_prefix(1);
		}
		int32 Value = 0;
		const auto [End, Error] = std::from_chars(Text.data(), Text.data() + Text.size(), Value);
		// All of the token must be used, so 12abc and 1.5 are refused. This test comes before the
		// range test because from_chars still moves End past the digits on overflow: 2147483648
		// gets the range message, 2147483648x this one.
		if (Text.empty() || Error == std::errc::invalid_argument || End != Text.data() + Text.size())
		{
			OutError = FString::Printf(TEXT("\"%s\" is not a whole number"), *Token);
			return false;
		}
		if (Error == std::errc::result_out_of_range)
		{
			OutError = FString::Printf(TEXT("%s is out of the int32 range"), *Token);
			return false;
		}
		OutValue = Value;
		return true;
	}

	bool ParseArg(const FString& Token, float& OutValue, FString& OutError)
	{
		const std::string& Text = Token.ToStdString();
		char* End = nullptr;
		// strtod would skip leading spaces, so a token that starts with one is not parsed at all.
		// End then stays null and the next check refuses it.
		const double Value = Text.empty() || IsSpace(Text.front()) ? 0.0 : std::strtod(Text.c_str(), &End);
		// The isfinite test refuses inf and nan, which strtod accepts, and also numbers too large
		// for a double, such as 1e400.
		if (Text.empty() || End != Text.c_str() + Text.size() || !std::isfinite(Value))
		{
			OutError = FString::Printf(TEXT("\"%s\" is not a number"), *Token);
			return false;
		}
		// Parsing as double lets a value like 1e39 be seen as finite yet too large for a float,
		// before the narrowing cast.
		if (std::fabs(Value) > double(std::numeric_limits<float>::max()))
		{
			OutError = FString::Printf(TEXT("%s is out of the float range"), *Token);
			return false;
		}
		OutValue = float(Value);
		return true;
	}

	bool ParseArg(const FString& Token, bool& OutValue, FString& OutError)
	{
		for (const TCHAR* Word : {TEXT("true"), TEXT("1"), TEXT("yes"), TEXT("on")})
		{
			if (Token.Equals(Word, ESearchCase::IgnoreCase))
			{
				OutValue = true;
				return true;
			}
		}
		for (const TCHAR* Word : {TEXT("false"), TEXT("0"), TEXT("no"), TEXT("off")})
		{
			if (Token.Equals(Word, ESearchCase::IgnoreCase))
			{
				OutValue = false;
				return true;
			}
		}
		OutError = FString::Printf(TEXT("\"%s\" is not true or false"), *Token);
		return false;
	}

	bool ParseArg(const FString& Token, FString& OutValue, FString& OutError)
	{
		OutValue = Token;
		return true;
	}

	bool ParseArg(const FString& Token, FName& OutValue, FString& OutError)
	{
		// An empty token can come from a quoted "" in the command.
		if (Token.IsEmpty())
		{
			OutError = TEXT("a name may not be empty");
			return false;
		}
		OutValue = FName(*Token);
		return true;
	}
}

// ---- Exec functions -----------------------------------------------------------------------------

FString FExecFunction::GetUsage() const
{
	FString Usage = Name.ToString();
	for (const EExecArgType Type : Parameters)
	{
		Usage += FString::Printf(TEXT(" <%s>"), ArgTypeName(Type));
	}
	return Usage;
}

// Names are unique in a table. Adding a name again replaces the earlier entry in place, so
// whichever description is added last wins.
void FExecFunctionTable::Add(FExecFunction Function)
{
	const int32 Existing = Functions.IndexOfByPredicate([&Function](const FExecFunction& Entry) { return Entry.Name == Function.Name; });
	if (Existing != INDEX_NONE)
	{
		Functions[Existing] = MoveTemp(Function);
		return;
	}
	Functions.Add(MoveTemp(Function));
}

void FExecFunctionTable::Append(std::initializer_list<FExecFunction> InFunctions)
{
	for (const FExecFunction& Function : InFunctions)
	{
		Add(Function);
	}
}

// The pointer refers to an element of the table's array, so a later Add may invalidate it.
const FExecFunction* FExecFunctionTable::Find(FName Name) const
{
	if (Name.IsNone())
	{
		return nullptr;
	}
	return Functions.FindByPredicate([Name](const FExecFunction& Entry) { return Entry.Name == Name; });
}

// The first object seen of a class fills the table for all objects of that class, so
// DescribeExecFunctions must not depend on the state of one instance. An object that is neither a
// cheat manager nor an extension gets an empty table.
const FExecFunctionTable& FExecFunctionTable::Of(const UObject& Object)
{
	// Built once per class; the tables live as long as the program (classes are never unloaded).
	static std::mutex Mutex;
	static std::unordered_map<const UClass*, std::unique_ptr<FExecFunctionTable>> Tables;
	// Held while the table is being described. The mutex is not recursive, so
	// DescribeExecFunctions must not call back into Of.
	std::lock_guard<std::mutex> Lock(Mutex);
	// The map owns each table through a pointer, so the returned reference stays valid when later
	// classes make the map grow.
	std::unique_ptr<FExecFunctionTable>& Table = Tables[Object.GetClass()];
	if (!Table)
	{
		Table = std::make_unique<FExecFunctionTable>();
		if (const UCheatManager* Manager = dynamic_cast<const UCheatManager*>(&Object))
		{
			Manager->DescribeExecFunctions(*Table);
		}
		else if (const UCheatManagerExtension* Extension = dynamic_cast<const UCheatManagerExtension*>(&Object))
		{
			Extension->DescribeExecFunctions(*Table);
		}
	}
	return *Table;
}

// Gives NAME_None for an empty or quoted start, which Find answers with null, so such a line ends
// up as NotFound.
FName FExecFunctionTable::GetCommandName(const FString& Command)
{
	FExecArgumentReader Reader(Command);
	FString Name;
	FString Error;
	// A quoted first word is no command name.
	const std::string_view Text = TrimView(Command.ToStdString());
	if (Text.empty() || Text.front() == '"' || !Reader.Next(Name, Error))
	{
		return NAME_None;
	}
	return FName(*Name);
}

// NotFound lets the caller try another object. Refused means the name matched but the invoker
// failed, and the reason has already been logged here.
EExecResult FExecFunctionTable::Execute(UObject& Object, const FString& Command)
{
	const FName Name = GetCommandName(Command);
	const FExecFunction* Function = Of(Object).Find(Name);
	if (!Function)
	{
		return EExecResult::NotFound;
	}
	const std::string_view Text = TrimView(Command.ToStdString());
	size_t NameEnd = 0;
	// Stops at the same character as the reader does for an unquoted word. "Name 1 2" leaves " 1
	// 2" as arguments, and the reader's constructor skips the leading space.
	while (NameEnd < Text.size() && !IsSpace(Text[NameEnd]))
	{
		++NameEnd;
	}
	const FString Arguments(Text.substr(NameEnd));
	FString Error;
	if (!Function->Invoke(Object, Arguments, Error))
	{
		UE_LOG(LogCheatManager, Warning, TEXT("%s refused: %s. Usage: %s"), *Function->Name.ToString(), *Error, *Function->GetUsage());
		return EExecResult::Refused;
	}
	return EExecResult::Executed;
}

// ---- Extensions ---------------------------------------------------------------------------------

UCheatManager* UCheatManagerExtension::GetCheatManager() const
{
	// The link to the manager is the outer object, not the manager's extension list. An extension
	// created with some other outer gets null here even after it has been added.
	return Cast<UCheatManager>(GetOuter());
}

APlayerController* UCheatManagerExtension::GetPlayerController() const
{
	const UCheatManager* Manager = GetCheatManager();
	return Manager ? Manager->GetOuterAPlayerController() : nullptr;
}

UWorld* UCheatManagerExtension::GetWorld() const
{
	const UCheatManager* Manager = GetCheatManager();
	return Manager ? Manager->GetWorld() : nullptr;
}

// ---- Cheat manager ------------------------------------------------------------------------------

FDelegateHandle UCheatManager::RegisterForOnCheatManagerCreated(FOnCheatManagerCreated::FDelegate&& Delegate)
{
	FCheatManagerRegistry& Registry = FCheatManagerRegistry::Get();
	// Existing managers are reported before the delegate is moved into the event, as it cannot be
	// used afterwards. The loop walks a copy because a delegate may create a manager, which
	// changes the list.
	for (const TWeakObjectPtr<UCheatManager>& Manager : TArray<TWeakObjectPtr<UCheatManager>>(Registry.LiveManagers))
	{
		if (UCheatManager* Live = Manager.Get())
		{
			Delegate.ExecuteIfBound(Live);
		}
	}
	return Registry.OnCreated.Add(MoveTemp(Delegate));
}

void UCheatManager::UnregisterFromOnCheatManagerCreated(FDelegateHandle DelegateHandle)
{
	FCheatManagerRegistry::Get().OnCreated.Remove(DelegateHandle);
}

void UCheatManager::PostInitProperties()
{
	Super::PostInitProperties();
	// Templates, such as class default objects, are not managers in play and are neither listed
	// nor announced.
	if (IsTemplate())
	{
		return;
	}
	// Every extension class's default object exists before a cheat manager is announced (see the header).
	TArray<UClass*> ExtensionClasses;
	GetDerivedClasses(UCheatManagerExtension::StaticClass(), ExtensionClasses);
	for (UClass* ExtensionClass : ExtensionClasses)
	{
		(void)ExtensionClass->GetDefaultObject();
	}
	FCheatManagerRegistry& Registry = FCheatManagerRegistry::Get();
	Registry.LiveManagers.RemoveAll([](const TWeakObjectPtr<UCheatManager>& Manager) { return !Manager.IsValid(); });
	// Listed before the broadcast, so a listener that registers during it still finds this
	// manager. Listeners run inside PostInitProperties, before any code an overriding class places
	// after its Super call.
	Registry.LiveManagers.Add(this);
	Registry.OnCreated.Broadcast(this);
}

void UCheatManager::BeginDestroy()
{
	if (!IsTemplate())
	{
		// Passing true also matches objects already marked for destruction, as this one may be by
		// now. Without it the entry could read as null.
		FCheatManagerRegistry::Get().LiveManagers.RemoveAll(
			[this](const TWeakObjectPtr<UCheatManager>& Manager) { return Manager.Get(true) == this || !Manager.IsValid(true); });
	}
	Super::BeginDestroy();
}

// The list holds weak pointers, so something else must keep the extension alive. Null and repeated
// additions are ignored, so AddedToCheatManager runs once per addition, with the extension already
// findable.
void UCheatManager::AddCheatManagerExtension(UCheatManagerExtension* Extension)
{
	if (!IsValid(Extension) || CheatManagerExtensions.Contains(TWeakObjectPtr<UCheatManagerExtension>(Extension)))
	{
		return;
	}
	CheatManagerExtensions.Add(Extension);
	Extension->AddedToCheatManager();
}

void UCheatManager::RemoveCheatManagerExtension(UCheatManagerExtension* Extension)
{
	// The callback runs only if the extension was really in the list, and after it has left it.
	if (Extension && CheatManagerExtensions.Remove(TWeakObjectPtr<UCheatManagerExtension>(Extension)) > 0)
	{
		Extension->RemovedFromCheatManager();
	}
}

// Returns the first live extension, in the order added, that is of the class or derives from it.
UCheatManagerExtension* UCheatManager::FindCheatManagerExtension(const UClass* Class) const
{
	if (!Class)
	{
		return nullptr;
	}
	for (const TWeakObjectPtr<UCheatManagerExtension>& Extension : CheatManagerExtensions)
	{
		UCheatManagerExtension* Live = Extension.Get();
		if (Live && Live->IsA(Class))
		{
			return Live;
		}
	}
	return nullptr;
}

TArray<UCheatManagerExtension*> UCheatManager::GetCheatManagerExtensions() const
{
	TArray<UCheatManagerExtension*> Result;
	for (const TWeakObjectPtr<UCheatManagerExtension>& Extension : CheatManagerExtensions)
	{
		if (UCheatManagerExtension* Live = Extension.Get())
		{
			Result.Add(Live);
		}
	}
	return Result;
}

// The manager's own commands take precedence over those of extensions, which are tried in the
// order added. A refusal also ends the search, so wrong arguments never fall through to another
// command of the same name.
EExecResult UCheatManager::ProcessConsoleExec(const FString& Command)
{
	const EExecResult Own = FExecFunctionTable::Execute(*this, Command);
	if (Own != EExecResult::NotFound)
	{
		return Own;
	}
	// A copy: a command may add or remove extensions.
	for (UCheatManagerExtension* Extension : GetCheatManagerExtensions())
	{
		const EExecResult Result = FExecFunctionTable::Execute(*Extension, Command);
		if (Result != EExecResult::NotFound)
		{
			return Result;
		}
	}
	return EExecResult::NotFound;
}

// Answers by name alone, with no cheat manager needed. Tables are described from class default
// objects here, so DescribeExecFunctions must work on those too. Extension classes count whether
// or not an instance was ever added.
bool UCheatManager::IsCheatCommand(const UClass* CheatClass, FName Name)
{
	if (Name.IsNone())
	{
		return false;
	}
	if (CheatClass && CheatClass->IsChildOf(UCheatManager::StaticClass()))
	{
		if (FExecFunctionTable::Of(*CheatClass->GetDefaultObject()).Find(Name))
		{
			return true;
		}
	}
	TArray<UClass*> ExtensionClasses;
	GetDerivedClasses(UCheatManagerExtension::StaticClass(), ExtensionClasses);
	// GetDerivedClasses leaves out the base class itself, so it is put in by hand.
	ExtensionClasses.Insert(UCheatManagerExtension::StaticClass(), 0);
	for (const UClass* ExtensionClass : ExtensionClasses)
	{
		if (FExecFunctionTable::Of(*ExtensionClass->GetDefaultObject()).Find(Name))
		{
			return true;
		}
	}
	return false;
}

// ---- The player's console -----------------------------------------------------------------------

bool ExecPlayerConsoleCommand(APlayerController* PlayerController, const FString& Command, bool bWriteToLog)
{
	const FString Line = Command.TrimStartAndEnd();
	if (!IsValid(PlayerController))
	{
		UE_LOG(LogCheatManager, Warning, TEXT("Console command \"%s\" has no player controller to run in."), *Line);
		return false;
	}
	if (Line.IsEmpty())
	{
		return false;
	}
	if (bWriteToLog)
	{
		UE_LOG(LogCheatManager, Log, TEXT("%s: %s"), *PlayerController->GetName(), *Line);
	}
	// With a manager present, a name it does not know drops through to the console manager below.
	// Without one, a known cheat name is stopped here with a warning that says why, rather than
	// being passed on as an ordinary console command.
	if (UCheatManager* Manager = PlayerController->CheatManager; IsValid(Manager))
	{
		const EExecResult Result = Manager->ProcessConsoleExec(Line);
		if (Result != EExecResult::NotFound)
		{
			return Result == EExecResult::Executed;
		}
	}
	else if (UCheatManager::IsCheatCommand(PlayerController->CheatClass.Get(), FExecFunctionTable::GetCommandName(Line)))
	{
		UE_LOG(LogCheatManager, Warning, TEXT("Cheat %s refused: %s has no cheat manager (cheats are not enabled for this player)."),
			*FExecFunctionTable::GetCommandName(Line).ToString(), *PlayerController->GetName());
		return false;
	}
	return IConsoleManager::Get().ProcessUserConsoleInput(*Line, PlayerController->GetWorld());
}
