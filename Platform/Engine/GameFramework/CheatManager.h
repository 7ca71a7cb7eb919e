// UCheatManager: the development commands of one player controller (its outer), made by
// APlayerController::AddCheats / EnableCheats when cheats are allowed. Game cheat managers derive from it.
//
// Extensions: UCheatManagerExtension objects (outer: the cheat manager) bring commands of their own.
// A listener registered with RegisterForOnCheatManagerCreated is called for every cheat manager as it is
// made, and at registration for every one that already exists; listeners typically add an extension.
// When a cheat manager is made, the default objects of all built extension classes exist first (the
// engine makes every native default object at start-up; here they are made on demand), so that an
// extension class whose default object registers a listener is always in time.
//
// Exec functions: a cheat manager or extension class names the member functions the console may call
// with KEXEC_FUNCTIONS(KEXEC(Function), ...) in its body; the command name is the function name (case
// ignored). Arguments are parsed from the command line by parameter type: int32, float, bool (true/false,
// 1/0, yes/no, on/off), FString and FName, by value or const reference. Arguments are separated by spaces,
// double quotes keep spaces inside one argument, and a last FString parameter takes the rest of the line.
// A missing, extra or malformed argument refuses the call with a warning that gives the expected form.
//
// The console of a player (ExecPlayerConsoleCommand, what the controller's ConsoleCommand runs) tries the
// controller's cheat manager, its own exec functions first and then its extensions' in the order they
// were added, and then the console manager's commands and variables. A controller without a cheat manager
// (a remote client's player without cheats) has a cheat command refused with a warning.
//
// Game thread only. Leaves out: the engine's built-in cheats (god mode, flying, teleporting, ...),
// forwarding cheats from a client to the server, removal from shipping builds.
#pragma once

#include "Core/Containers/Array.h"
#include "Core/CoreTypes.h"
#include "Core/Delegates/Delegate.h"
#include "Core/Logging/Log.h"
#include "Core/String/Name.h"
#include "Core/String/String.h"
#include "Core/Templates/Function.h"
#include "Object/UObject/Object.h"
#include "Object/UObject/WeakObjectPtr.h"

#include <tuple>
#include <type_traits>
#include <utility>

class APlayerController;
class UCheatManager;

DECLARE_LOG_CATEGORY_EXTERN(LogCheatManager, Log, All);

// The parameter types an exec function may take.
enum class EExecArgType : uint8
{
	Int,
	Float,
	Bool,
	String,
	Name,
};

// What became of a console line offered to an object's exec functions.
enum class EExecResult : uint8
{
	// No exec function of that name.
	NotFound,
	// The function ran.
	Executed,
	// The function exists but its arguments were refused (with a warning).
	Refused,
};

// Reads the arguments of a console line one by one. Arguments are separated by white space; a
// double-quoted argument may hold spaces (the quotes are dropped).
class FExecArgumentReader
{
public:
	explicit FExecArgumentReader(const FString& InText);

	bool IsAtEnd() const;
	// The next argument. False at the end of the line or (with OutError filled) for an unclosed quote.
	bool Next(FString& OutToken, FString& OutError);
	// The rest of the line, trimmed; one quoted argument that spans it loses its quotes. Empty at the end.
	FString Rest();

private:
	std::string Text;
	size_t Position = 0;
	void SkipSpace();
};

namespace Kestrune::ExecPrivate
{
	template <typename T>
	struct TArgTraits;
	template <>
	struct TArgTraits<int32>
	{
		static constexpr EExecArgType Type = EExecArgType::Int;
	};
	template <>
	struct TArgTraits<float>
	{
		static constexpr EExecArgType Type = EExecArgType::Float;
	};
	template <>
	struct TArgTraits<bool>
	{
		static constexpr EExecArgType Type = EExecArgType::Bool;
	};
	template <>
	struct TArgTraits<FString>
	{
		static constexpr EExecArgType Type = EExecArgType::String;
	};
	template <>
	struct TArgTraits<FName>
	{
		static constexpr EExecArgType Type = EExecArgType::Name;
	};

	// Each false with OutError filled when Token is not a value of the type.
	bool ParseArg(const FString& Token, int32& OutValue, FString& OutError);
	bool ParseArg(const FString& Token, float& OutValue, FString& OutError);
	bool ParseArg(const FString& Token, bool& OutValue, FString& OutError);
	bool ParseArg(const FString& Token, FString& OutValue, FString& OutError);
	bool ParseArg(const FString& Token, FName& OutValue, FString& OutError);

	// Argument Index (0-based) of Count: the last FString takes the rest of the line.
	template <typename T>
	bool ReadArg(FExecArgumentReader& Reader, int32 Index, int32 Count, T& OutValue, FString& OutError)
	{
		FString Token;
		if constexpr (std::is_same_v<T, FString>)
		{
			if (Index == Count - 1)
			{
				if (Reader.IsAtEnd())
				{
					OutError = FString::Printf(TEXT("argument %d is missing"), Index + 1);
					return false;
				}
				OutValue = Reader.Rest();
				return true;
			}
		}
		FString TokenError;
		if (!Reader.Next(Token, TokenError))
		{
			OutError = TokenError.IsEmpty() ? FString::Printf(TEXT("argument %d is missing"), Index + 1) : TokenError;
			return false;
		}
		FString ParseError;
		if (!ParseArg(Token, OutValue, ParseError))
		{
			OutError = FString::Printf(TEXT("argument %d: %s"), Index + 1, *ParseError);
			return false;
		}
		return true;
	}

	template <typename TClass, typename TMethod, typename... TArgs, size_t... Indices>
	bool Invoke(TClass& Object, TMethod Method, FExecArgumentReader& Reader, FString& OutError, std::index_sequence<Indices...>)
	{
		std::tuple<std::decay_t<TArgs>...> Values;
		constexpr int32 Count = int32(sizeof...(TArgs));
		const bool bRead = (ReadArg(Reader, int32(Indices), Count, std::get<Indices>(Values), OutError) && ...);
		if (!bRead)
		{
			return false;
		}
		if (!Reader.IsAtEnd())
		{
			OutError = Count == 0 ? FString(TEXT("it takes no arguments")) : FString::Printf(TEXT("it takes %d argument%s"), Count, Count == 1 ? "" : "s");
			return false;
		}
		(Object.*Method)(std::get<Indices>(Values)...);
		return true;
	}
}

// One console-callable member function.
struct FExecFunction
{
	FName Name;
	TArray<EExecArgType> Parameters;
	// Parses the argument text and calls the function on the object (which is of the declaring class).
	// False with OutError filled when an argument is refused; the function is then not called.
	TFunction<bool(UObject& Object, const FString& Arguments, FString& OutError)> Invoke;

	// "Name <int> <string>".
	FString GetUsage() const;
};

// The exec functions of one class, its super classes' first. A later entry of the same name (a
// subclass's) replaces the earlier one.
class FExecFunctionTable
{
public:
	template <typename TClass, typename... TArgs>
	static FExecFunction Make(const TCHAR* Name, void (TClass::*Method)(TArgs...))
	{
		return MakeImpl<TClass, decltype(Method), TArgs...>(Name, Method);
	}
	template <typename TClass, typename... TArgs>
	static FExecFunction Make(const TCHAR* Name, void (TClass::*Method)(TArgs...) const)
	{
		return MakeImpl<TClass, decltype(Method), TArgs...>(Name, Method);
	}

	void Add(FExecFunction Function);
	void Append(std::initializer_list<FExecFunction> Functions);
	// By name, ignoring case; null when there is none.
	const FExecFunction* Find(FName Name) const;
	const TArray<FExecFunction>& GetFunctions() const { return Functions; }

	// Runs the line "Name args..." on Object when its class has an exec function of that name. A refusal
	// is logged as a warning naming the function, the reason and its usage.
	static EExecResult Execute(UObject& Object, const FString& Command);
	// The table of Object's class (built once per class from its DescribeExecFunctions).
	static const FExecFunctionTable& Of(const UObject& Object);
	// The command's first word.
	static FName GetCommandName(const FString& Command);

private:
	template <typename TClass, typename TMethod, typename... TArgs>
	static FExecFunction MakeImpl(const TCHAR* Name, TMethod Method)
	{
		static_assert(((std::is_same_v<std::decay_t<TArgs>, int32> || std::is_same_v<std::decay_t<TArgs>, float> ||
						   std::is_same_v<std::decay_t<TArgs>, bool> || std::is_same_v<std::decay_t<TArgs>, FString> ||
						   std::is_same_v<std::decay_t<TArgs>, FName>) && ...),
			"exec functions take int32, float, bool, FString or FName parameters");
		FExecFunction Function;
		Function.Name = FName(Name);
		(Function.Parameters.Add(Kestrune::ExecPrivate::TArgTraits<std::decay_t<TArgs>>::Type), ...);
		Function.Invoke = [Method](UObject& Object, const FString& Arguments, FString& OutError)
		{
			FExecArgumentReader Reader(Arguments);
			return Kestrune::ExecPrivate::Invoke<TClass, TMethod, TArgs...>(
				static_cast<TClass&>(Object), Method, Reader, OutError, std::index_sequence_for<TArgs...>{});
		};
		return Function;
	}

	TArray<FExecFunction> Functions;
};

// In a cheat manager or extension class body: the member functions the console may call.
//     KEXEC_FUNCTIONS(KEXEC(AddAttribute), KEXEC(SetAttribute))
#define KEXEC(Function) ::FExecFunctionTable::Make(TEXT(#Function), &ThisClass::Function)
#define KEXEC_FUNCTIONS(...)                                                    \
public:                                                                         \
	void DescribeExecFunctions(::FExecFunctionTable& Table) const override      \
	{                                                                           \
		Super::DescribeExecFunctions(Table);                                    \
		Table.Append({__VA_ARGS__});                                            \
	}

// Commands added to a cheat manager by another module or plugin.
class UCheatManagerExtension : public UObject
{
	KCLASS(UCheatManagerExtension, UObject)

public:
	UCheatManagerExtension() = default;

	// After AddCheatManagerExtension / RemoveCheatManagerExtension took this extension in or out.
	virtual void AddedToCheatManager() {}
	virtual void RemovedFromCheatManager() {}

	// The cheat manager this extension was made in (its outer), and its player controller.
	UCheatManager* GetCheatManager() const;
	APlayerController* GetPlayerController() const;
	UWorld* GetWorld() const override;

	// The exec functions of this class: see KEXEC_FUNCTIONS.
	virtual void DescribeExecFunctions(FExecFunctionTable& Table) const {}
};

DECLARE_MULTICAST_DELEGATE_OneParam(FOnCheatManagerCreated, UCheatManager*);

class UCheatManager : public UObject
{
	KCLASS(UCheatManager, UObject)

public:
	UCheatManager() = default;

	// Runs once after creation; calls ReceiveInitCheatManager.
	virtual void InitCheatManager();
	virtual void ReceiveInitCheatManager() {}
	APlayerController* GetOuterAPlayerController() const;
	UWorld* GetWorld() const override;

	// Calls Delegate for every cheat manager made from now on, and now for every live one.
	static FDelegateHandle RegisterForOnCheatManagerCreated(FOnCheatManagerCreated::FDelegate&& Delegate);
	static void UnregisterFromOnCheatManagerCreated(FDelegateHandle DelegateHandle);

	// Takes Extension in (once; null is ignored) and tells it so.
	void AddCheatManagerExtension(UCheatManagerExtension* Extension);
	// Takes Extension out and tells it so; nothing when it is not in.
	void RemoveCheatManagerExtension(UCheatManagerExtension* Extension);
	// The first live extension that is a Class (subclasses count); null for none or a null class.
	UCheatManagerExtension* FindCheatManagerExtension(const UClass* Class) const;
	template <typename T>
	T* FindCheatManagerExtension() const
	{
		return static_cast<T*>(FindCheatManagerExtension(T::StaticClass()));
	}
	// The live extensions, in the order they were added.
	TArray<UCheatManagerExtension*> GetCheatManagerExtensions() const;

	// Runs the console line when it names an exec function of this cheat manager or of one of its
	// extensions (see the header comment).
	virtual EExecResult ProcessConsoleExec(const FString& Command);

	// The exec functions of this class: see KEXEC_FUNCTIONS.
	virtual void DescribeExecFunctions(FExecFunctionTable& Table) const {}

	// Whether Name is an exec function of CheatClass or of any built extension class.
	static bool IsCheatCommand(const UClass* CheatClass, FName Name);

	void PostInitProperties() override;
	void BeginDestroy() override;

private:
	TArray<TWeakObjectPtr<UCheatManagerExtension>> CheatManagerExtensions;
};

// The console of one player: runs "Name args..." as described in the header comment, in the
// controller's world. bWriteToLog logs the line first. True when a command ran or a variable was set
// or shown; false (with a warning) for an unknown name, refused arguments or a refused cheat.
bool ExecPlayerConsoleCommand(APlayerController* PlayerController, const FString& Command, bool bWriteToLog = true);
