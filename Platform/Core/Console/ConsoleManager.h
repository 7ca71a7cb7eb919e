// Console variables and console commands.
//
// A console variable is typed (bool, int32, float or FString), carries flags and a help text, and
// remembers which kind of setter set it last (ECVF_SetBy*). A setter of lower priority never
// overrides one of higher priority; equal or higher priority wins. Every accepted Set calls the
// variable's change callbacks, also when the value stays the same. A value that does not parse as the
// variable's type is refused with a warning and the old value is kept. Variables marked
// ECVF_ReadOnly cannot be set from the console.
//
// Names are looked up ignoring case. Commands take their arguments and, optionally, the world they
// run in; ProcessUserConsoleInput runs one line: "Name arg1 arg2" runs a command, "Name Value" sets a
// variable (with ECVF_SetByConsole), "Name" alone prints a variable's value, "Name ?" its help. The
// command "Log LogFoo Verbose" (built in) changes a log category's verbosity.
//
// Threads: registration, lookup and reading values are thread-safe; setting values and running
// commands belong to the game thread (callbacks run on the thread that sets).
//
// Static registration and static linking: a TAutoConsoleVariable or FAutoConsoleCommand object
// defined in a .cpp file of a static library registers itself when its translation unit is
// initialised, but the linker leaves an object file out of the program when nothing in it is
// referenced, and then the object never exists. Keep registrations alive in one of two ways:
//  - reference the file: give it a function (for example "void RegisterMyConsoleVariables() {}")
//    and call it from the module's start-up; or
//  - register explicitly: fill an FConsoleObjectList from functions that the module's start-up
//    walks; the list unregisters its objects when it is emptied or destroyed (module shut-down).
// Values are read through the static object, or by name (IConsoleManager::FindConsoleVariable).
//
// Leaves out: shipping-build hiding of cheats, render-thread shadow values, ini sinks, history and
// auto-completion.
#pragma once

#include "Core/Containers/Array.h"
#include "Core/CoreTypes.h"
#include "Core/Delegates/Delegate.h"
#include "Core/String/String.h"

#include <atomic>
#include <memory>
#include <mutex>
#include <type_traits>

class UWorld;
class IConsoleVariable;
class IConsoleCommand;

enum EConsoleVariableFlags : uint32
{
	ECVF_FlagMask = 0x0000ffff,
	ECVF_Default = 0x0,
	ECVF_Cheat = 0x1,
	ECVF_ReadOnly = 0x4,
	ECVF_Unregistered = 0x8,
	ECVF_CreatedFromIni = 0x10,
	ECVF_RenderThreadSafe = 0x20,
	ECVF_Scalability = 0x40,
	ECVF_ScalabilityGroup = 0x80,
	ECVF_Preview = 0x100,

	// Who set the value last, lowest priority first.
	ECVF_SetByMask = 0xff000000,
	ECVF_SetByConstructor = 0x00000000,
	ECVF_SetByScalability = 0x01000000,
	ECVF_SetByGameSetting = 0x02000000,
	ECVF_SetByProjectSetting = 0x03000000,
	ECVF_SetByDeviceProfile = 0x04000000,
	ECVF_SetByConsoleVariablesIni = 0x05000000,
	ECVF_SetByCommandline = 0x06000000,
	ECVF_SetByCode = 0x07000000,
	ECVF_SetByConsole = 0x08000000,
};

// "SetByConsole", ...
const TCHAR* GetConsoleVariableSetByName(EConsoleVariableFlags SetBy);

DECLARE_DELEGATE_OneParam(FConsoleVariableDelegate, IConsoleVariable*);
DECLARE_MULTICAST_DELEGATE_OneParam(FConsoleVariableMulticastDelegate, IConsoleVariable*);
DECLARE_DELEGATE(FConsoleCommandDelegate);
DECLARE_DELEGATE_OneParam(FConsoleCommandWithArgsDelegate, const TArray<FString>&);
DECLARE_DELEGATE_OneParam(FConsoleCommandWithWorldDelegate, UWorld*);
DECLARE_DELEGATE_TwoParams(FConsoleCommandWithWorldAndArgsDelegate, const TArray<FString>&, UWorld*);

class IConsoleObject
{
public:
	virtual ~IConsoleObject() = default;

	// The name it was registered under, as spelled at registration.
	virtual const TCHAR* GetName() const = 0;
	virtual const TCHAR* GetHelp() const = 0;
	virtual void SetHelp(const TCHAR* Help) = 0;

	virtual EConsoleVariableFlags GetFlags() const = 0;
	virtual void SetFlags(EConsoleVariableFlags Flags) = 0;
	void ClearFlags(EConsoleVariableFlags Value) { SetFlags(static_cast<EConsoleVariableFlags>(GetFlags() & ~Value)); }
	bool TestFlags(EConsoleVariableFlags Value) const { return (GetFlags() & Value) != 0; }

	virtual IConsoleVariable* AsVariable() { return nullptr; }
	virtual IConsoleCommand* AsCommand() { return nullptr; }

	// Unique for every object created during the run (an address may be reused, this is not).
	virtual uint64 GetSerialNumber() const = 0;
};

class IConsoleVariable : public IConsoleObject
{
public:
	// Parses Value as the variable's type. False (with a warning) when refused: lower priority than
	// the last setter, read-only from the console, or not a value of this type.
	virtual bool Set(const TCHAR* Value, EConsoleVariableFlags SetBy = ECVF_SetByCode) = 0;
	bool Set(const FString& Value, EConsoleVariableFlags SetBy = ECVF_SetByCode) { return Set(*Value, SetBy); }
	bool Set(bool Value, EConsoleVariableFlags SetBy = ECVF_SetByCode) { return Set(Value ? TEXT("1") : TEXT("0"), SetBy); }
	bool Set(int32 Value, EConsoleVariableFlags SetBy = ECVF_SetByCode);
	bool Set(float Value, EConsoleVariableFlags SetBy = ECVF_SetByCode);

	virtual bool GetBool() const = 0;
	virtual int32 GetInt() const = 0;
	virtual float GetFloat() const = 0;
	virtual FString GetString() const = 0;

	virtual bool IsVariableBool() const { return false; }
	virtual bool IsVariableInt() const { return false; }
	virtual bool IsVariableFloat() const { return false; }
	virtual bool IsVariableString() const { return false; }

	EConsoleVariableFlags GetSetBy() const { return static_cast<EConsoleVariableFlags>(GetFlags() & ECVF_SetByMask); }

	// The single change callback (replaces the previous one) and the multicast list of listeners.
	virtual void SetOnChangedCallback(const FConsoleVariableDelegate& Callback) = 0;
	virtual FConsoleVariableMulticastDelegate& OnChangedDelegate() = 0;

	IConsoleVariable* AsVariable() override { return this; }
};

class IConsoleCommand : public IConsoleObject
{
public:
	// True when the command ran.
	virtual bool Execute(const TArray<FString>& Args, UWorld* World) = 0;

	IConsoleCommand* AsCommand() override { return this; }
};

class IConsoleManager
{
public:
	static IConsoleManager& Get();

	virtual ~IConsoleManager() = default;

	// Each returns the registered object, or null (with an error logged) when the name is taken.
	virtual IConsoleVariable* RegisterConsoleVariable(const TCHAR* Name, bool DefaultValue, const TCHAR* Help, uint32 Flags = ECVF_Default) = 0;
	virtual IConsoleVariable* RegisterConsoleVariable(const TCHAR* Name, int32 DefaultValue, const TCHAR* Help, uint32 Flags = ECVF_Default) = 0;
	virtual IConsoleVariable* RegisterConsoleVariable(const TCHAR* Name, float DefaultValue, const TCHAR* Help, uint32 Flags = ECVF_Default) = 0;
	virtual IConsoleVariable* RegisterConsoleVariable(const TCHAR* Name, const FString& DefaultValue, const TCHAR* Help, uint32 Flags = ECVF_Default) = 0;
	IConsoleVariable* RegisterConsoleVariable(const TCHAR* Name, const TCHAR* DefaultValue, const TCHAR* Help, uint32 Flags = ECVF_Default)
	{
		return RegisterConsoleVariable(Name, FString(DefaultValue), Help, Flags);
	}

	// Bound to a variable of the caller, which must outlive the registration; its current value is
	// the default.
	virtual IConsoleVariable* RegisterConsoleVariableRef(const TCHAR* Name, bool& RefValue, const TCHAR* Help, uint32 Flags = ECVF_Default) = 0;
	virtual IConsoleVariable* RegisterConsoleVariableRef(const TCHAR* Name, int32& RefValue, const TCHAR* Help, uint32 Flags = ECVF_Default) = 0;
	virtual IConsoleVariable* RegisterConsoleVariableRef(const TCHAR* Name, float& RefValue, const TCHAR* Help, uint32 Flags = ECVF_Default) = 0;
	virtual IConsoleVariable* RegisterConsoleVariableRef(const TCHAR* Name, FString& RefValue, const TCHAR* Help, uint32 Flags = ECVF_Default) = 0;

	virtual IConsoleCommand* RegisterConsoleCommand(const TCHAR* Name, const TCHAR* Help, const FConsoleCommandDelegate& Command, uint32 Flags = ECVF_Default) = 0;
	virtual IConsoleCommand* RegisterConsoleCommand(const TCHAR* Name, const TCHAR* Help, const FConsoleCommandWithArgsDelegate& Command, uint32 Flags = ECVF_Default) = 0;
	virtual IConsoleCommand* RegisterConsoleCommand(const TCHAR* Name, const TCHAR* Help, const FConsoleCommandWithWorldDelegate& Command, uint32 Flags = ECVF_Default) = 0;
	virtual IConsoleCommand* RegisterConsoleCommand(const TCHAR* Name, const TCHAR* Help, const FConsoleCommandWithWorldAndArgsDelegate& Command, uint32 Flags = ECVF_Default) = 0;

	// Removes and destroys the object; pointers to it become invalid.
	virtual void UnregisterConsoleObject(IConsoleObject* Object) = 0;
	virtual void UnregisterConsoleObject(const TCHAR* Name) = 0;

	virtual IConsoleObject* FindConsoleObject(const TCHAR* Name, bool bTrackFrequentCalls = true) const = 0;
	virtual IConsoleVariable* FindConsoleVariable(const TCHAR* Name, bool bTrackFrequentCalls = true) const = 0;
	virtual bool IsNameRegistered(const TCHAR* Name) const = 0;

	// Runs one console line (see the top of this file). True when it named a registered object
	// and was carried out. The response (values, help, errors) goes to LogConsoleResponse.
	virtual bool ProcessUserConsoleInput(const TCHAR* Input, UWorld* World = nullptr) = 0;
};

// A console variable owned by a static object: registered on construction, unregistered on
// destruction. T is bool, int32, float or FString.
template <typename T>
class TAutoConsoleVariable
{
	static_assert(std::is_same_v<T, bool> || std::is_same_v<T, int32> || std::is_same_v<T, float> || std::is_same_v<T, FString>,
		"console variables are bool, int32, float or FString");

public:
	TAutoConsoleVariable(const TCHAR* Name, const T& DefaultValue, const TCHAR* Help, uint32 Flags = ECVF_Default)
		: Variable(IConsoleManager::Get().RegisterConsoleVariable(Name, DefaultValue, Help, Flags))
		, Default(DefaultValue)
	{
	}
	TAutoConsoleVariable(const TCHAR* Name, const T& DefaultValue, const TCHAR* Help, const FConsoleVariableDelegate& Callback,
		uint32 Flags = ECVF_Default)
		: TAutoConsoleVariable(Name, DefaultValue, Help, Flags)
	{
		if (Variable != nullptr)
		{
			Variable->SetOnChangedCallback(Callback);
		}
	}
	~TAutoConsoleVariable()
	{
		if (Variable != nullptr)
		{
			IConsoleManager::Get().UnregisterConsoleObject(Variable);
		}
	}

	TAutoConsoleVariable(const TAutoConsoleVariable&) = delete;
	TAutoConsoleVariable& operator=(const TAutoConsoleVariable&) = delete;

	T GetValueOnGameThread() const { return Read(); }
	T GetValueOnAnyThread() const { return Read(); }
	T GetValueOnRenderThread() const { return Read(); }

	// Null only when the name was already taken at registration (an error is logged then, and the
	// object answers its default value).
	IConsoleVariable* AsVariable() const { return Variable; }
	IConsoleVariable* operator->() const
	{
		check(Variable != nullptr);
		return Variable;
	}

private:
	T Read() const
	{
		if (Variable == nullptr)
		{
			return Default;
		}
		if constexpr (std::is_same_v<T, bool>)
		{
			return Variable->GetBool();
		}
		else if constexpr (std::is_same_v<T, int32>)
		{
			return Variable->GetInt();
		}
		else if constexpr (std::is_same_v<T, float>)
		{
			return Variable->GetFloat();
		}
		else
		{
			return Variable->GetString();
		}
	}

	IConsoleVariable* Variable;
	T Default;
};

// A console variable bound to a variable of the module (which must outlive it).
class FAutoConsoleVariableRef
{
public:
	FAutoConsoleVariableRef(const TCHAR* Name, bool& RefValue, const TCHAR* Help, uint32 Flags = ECVF_Default);
	FAutoConsoleVariableRef(const TCHAR* Name, int32& RefValue, const TCHAR* Help, uint32 Flags = ECVF_Default);
	FAutoConsoleVariableRef(const TCHAR* Name, float& RefValue, const TCHAR* Help, uint32 Flags = ECVF_Default);
	FAutoConsoleVariableRef(const TCHAR* Name, FString& RefValue, const TCHAR* Help, uint32 Flags = ECVF_Default);
	FAutoConsoleVariableRef(const TCHAR* Name, float& RefValue, const TCHAR* Help, const FConsoleVariableDelegate& Callback,
		uint32 Flags = ECVF_Default);
	~FAutoConsoleVariableRef();

	FAutoConsoleVariableRef(const FAutoConsoleVariableRef&) = delete;
	FAutoConsoleVariableRef& operator=(const FAutoConsoleVariableRef&) = delete;

	IConsoleVariable* AsVariable() const { return Variable; }
	IConsoleVariable* operator->() const
	{
		check(Variable != nullptr);
		return Variable;
	}

private:
	IConsoleVariable* Variable;
};

// A console command owned by a static object.
class FAutoConsoleCommand
{
public:
	FAutoConsoleCommand(const TCHAR* Name, const TCHAR* Help, const FConsoleCommandDelegate& Command, uint32 Flags = ECVF_Default);
	FAutoConsoleCommand(const TCHAR* Name, const TCHAR* Help, const FConsoleCommandWithArgsDelegate& Command, uint32 Flags = ECVF_Default);
	FAutoConsoleCommand(const TCHAR* Name, const TCHAR* Help, const FConsoleCommandWithWorldDelegate& Command, uint32 Flags = ECVF_Default);
	FAutoConsoleCommand(const TCHAR* Name, const TCHAR* Help, const FConsoleCommandWithWorldAndArgsDelegate& Command, uint32 Flags = ECVF_Default);
	~FAutoConsoleCommand();

	FAutoConsoleCommand(const FAutoConsoleCommand&) = delete;
	FAutoConsoleCommand& operator=(const FAutoConsoleCommand&) = delete;

	IConsoleCommand* AsCommand() const { return Command; }

private:
	IConsoleCommand* Command;
};

class FAutoConsoleCommandWithWorld : public FAutoConsoleCommand
{
public:
	FAutoConsoleCommandWithWorld(const TCHAR* Name, const TCHAR* Help, const FConsoleCommandWithWorldDelegate& Command, uint32 Flags = ECVF_Default)
		: FAutoConsoleCommand(Name, Help, Command, Flags)
	{
	}
};

class FAutoConsoleCommandWithWorldAndArgs : public FAutoConsoleCommand
{
public:
	FAutoConsoleCommandWithWorldAndArgs(const TCHAR* Name, const TCHAR* Help, const FConsoleCommandWithWorldAndArgsDelegate& Command,
		uint32 Flags = ECVF_Default)
		: FAutoConsoleCommand(Name, Help, Command, Flags)
	{
	}
};

// Console objects that a module registers by explicit calls from its start-up (see the top of this
// file); all of them are unregistered by UnregisterAll or when the list is destroyed.
class FConsoleObjectList
{
public:
	FConsoleObjectList() = default;
	~FConsoleObjectList() { UnregisterAll(); }

	FConsoleObjectList(const FConsoleObjectList&) = delete;
	FConsoleObjectList& operator=(const FConsoleObjectList&) = delete;

	template <typename T>
	IConsoleVariable* AddVariable(const TCHAR* Name, const T& DefaultValue, const TCHAR* Help, uint32 Flags = ECVF_Default)
	{
		return Keep(IConsoleManager::Get().RegisterConsoleVariable(Name, DefaultValue, Help, Flags));
	}

	template <typename T>
	IConsoleVariable* AddVariableRef(const TCHAR* Name, T& RefValue, const TCHAR* Help, uint32 Flags = ECVF_Default)
	{
		return Keep(IConsoleManager::Get().RegisterConsoleVariableRef(Name, RefValue, Help, Flags));
	}

	template <typename DelegateType>
	IConsoleCommand* AddCommand(const TCHAR* Name, const TCHAR* Help, const DelegateType& Command, uint32 Flags = ECVF_Default)
	{
		return Keep(IConsoleManager::Get().RegisterConsoleCommand(Name, Help, Command, Flags));
	}

	int32 Num() const { return Objects.Num(); }
	void UnregisterAll();

private:
	template <typename ObjectType>
	ObjectType* Keep(ObjectType* Object)
	{
		if (Object != nullptr)
		{
			Objects.Add(FEntry{FString(Object->GetName()), Object->GetSerialNumber()});
		}
		return Object;
	}

	// Only the very object registered then is removed, even if it was unregistered elsewhere and the
	// name has been registered again since.
	struct FEntry
	{
		FString Name;
		uint64 SerialNumber;
	};
	TArray<FEntry> Objects;
};
