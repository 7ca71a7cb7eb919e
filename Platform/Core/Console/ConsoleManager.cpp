/*
 * Keeps a process-wide, case-insensitive registry of named variables and commands and runs typed
 * console lines against it. Registration wraps each value or delegate in an object whose ownership
 * passes to the manager's map; lookups hand out raw pointers that stay good only while the object
 * is registered. Every write to a variable, whether from code or from a console line, ends in one
 * text-based Set that checks priority, read-only state and syntax before it stores the value and
 * calls the listeners. One shared mutex guards the map, while values and flags have their own
 * storage. The static helper objects at the end register in their constructors and unregister in
 * their destructors.
 */
#include "Core/Console/ConsoleManager.h"

#include "Core/Logging/Log.h"
#include "Core/Misc/ValueParsing.h"

#include <cctype>
#include <cerrno>
#include <cmath>
#include <cstdlib>
#include <cstring>
#include <fmt/format.h>
#include <shared_mutex>
#include <string>
#include <string_view>
#include <strings.h>
#include <unordered_map>
#include <vector>

namespace
{
	using KestruneParse::Trim;

	// Builds the map key, so "r.VSync" and "R.vsync" meet at "r.vsync". A null name becomes the
	// empty key, which Add never lets into the map.
	std::string ToLowerKey(const TCHAR* Name)
	{
		std::string Key(Name ? Name : "");
		for (char& C : Key)
		{
			// The cast matters because std::tolower is undefined for negative values, which a
			// plain char above 127 can have.
			C = static_cast<char>(std::tolower(static_cast<unsigned char>(C)));
		}
		return Key;
	}

	bool ParseValue(const TCHAR* Text, bool& Out)
	{
		return KestruneParse::TryParseBool(Text ? Text : "", Out);
	}

	// Boolean words are tried first and give 1 or 0; other text is read as a double and cut toward
	// zero, so "-1.9" gives -1. The range is checked before the cast because converting an
	// out-of-range double to int32 is undefined. Out is left alone on failure.
	bool ParseValue(const TCHAR* Text, int32& Out)
	{
		const std::string_view Trimmed = Trim(Text ? Text : "");
		bool bWord = false;
		if (KestruneParse::TryParseBoolWord(Trimmed, bWord))
		{
			Out = bWord ? 1 : 0;
			return true;
		}
		double Number = 0.0;
		if (!KestruneParse::TryParseNumber(Trimmed, Number) || Number < static_cast<double>(MIN_int32) || Number > static_cast<double>(MAX_int32))
		{
			return false;
		}
		Out = static_cast<int32>(Number); // "1.5" is 1, as integer console variables always read
		return true;
	}

	// Accepts the same boolean words as the int32 overload. Numbers whose magnitude exceeds
	// MAX_flt are refused, so they do not turn into infinity when narrowed.
	bool ParseValue(const TCHAR* Text, float& Out)
	{
		const std::string_view Trimmed = Trim(Text ? Text : "");
		bool bWord = false;
		if (KestruneParse::TryParseBoolWord(Trimmed, bWord))
		{
			Out = bWord ? 1.0f : 0.0f;
			return true;
		}
		double Number = 0.0;
		if (!KestruneParse::TryParseNumber(Trimmed, Number) || std::fabs(Number) > static_cast<double>(MAX_flt))
		{
			return false;
		}
		Out = static_cast<float>(Number);
		return true;
	}

	// Cannot fail, and unlike the numeric overloads keeps surrounding white space; null becomes an
	// empty string.
	bool ParseValue(const TCHAR* Text, FString& Out)
	{
		Out = FString(Text ? Text : "");
		return true;
	}

	FString FloatToString(float Value)
	{
		std::string Text = fmt::format("{}", Value);
		// A whole number may be formatted without a point, so 1.0f can come out as "1" and is
		// turned into "1.0". The 'e' covers exponents such as "1e+20", and the 'n' covers "inf"
		// and "nan", none of which may get a suffix.
		if (Text.find_first_of(".eEn") == std::string::npos)
		{
			Text += ".0";
		}
		return FString(Text.c_str());
	}

	// The overloads are picked by the argument's type and ignore its value; Set uses them to name
	// the expected type in its warning.
	const TCHAR* TypeName(bool) { return TEXT("bool"); }
	const TCHAR* TypeName(int32) { return TEXT("int32"); }
	const TCHAR* TypeName(float) { return TEXT("float"); }
	const TCHAR* TypeName(const FString&) { return TEXT("string"); }

	// Text that does not parse counts as false. Numbers are true when not exactly zero, so 0.5f is
	// true here although AsInt gives 0 for it.
	template <typename T>
	bool AsBool(const T& Value)
	{
		if constexpr (std::is_same_v<T, FString>)
		{
			bool Result = false;
			return ParseValue(*Value, Result) && Result;
		}
		else
		{
			return Value != T(0);
		}
	}

	// Text that does not parse as an int32 reads as 0.
	template <typename T>
	int32 AsInt(const T& Value)
	{
		if constexpr (std::is_same_v<T, FString>)
		{
			int32 Result = 0;
			return ParseValue(*Value, Result) ? Result : 0;
		}
		else if constexpr (std::is_same_v<T, float>)
		{
			// 2147483520 is the largest float below 2^31. Magnitudes from there up saturate to
			// MIN_int32 or MAX_int32 instead of reaching an undefined cast, so 3e9f reads as
			// MAX_int32.
			return std::fabs(Value) < 2147483520.0f ? static_cast<int32>(Value) : (Value < 0 ? MIN_int32 : MAX_int32);
		}
		else
		{
			return static_cast<int32>(Value);
		}
	}

	// Text that does not parse reads as 0. An int32 beyond 2^24 may be rounded: 16777217 becomes
	// 16777216.
	template <typename T>
	float AsFloat(const T& Value)
	{
		if constexpr (std::is_same_v<T, FString>)
		{
			float Result = 0.0f;
			return ParseValue(*Value, Result) ? Result : 0.0f;
		}
		else
		{
			return static_cast<float>(Value);
		}
	}

	template <typename T>
	FString AsString(const T& Value)
	{
		if constexpr (std::is_same_v<T, FString>)
		{
			return Value;
		}
		else if constexpr (std::is_same_v<T, bool>)
		{
			return FString(Value ? TEXT("true") : TEXT("false"));
		}
		else if constexpr (std::is_same_v<T, float>)
		{
			return FloatToString(Value);
		}
		else
		{
			return FString(std::to_string(Value).c_str());
		}
	}

	// State shared by variables and commands. Both inherit it privately and forward the
	// interface's getters to it, so these fields are not reachable through the public interfaces.
	class FConsoleObjectBase
	{
	public:
		FConsoleObjectBase(const TCHAR* InName, const TCHAR* InHelp, uint32 InFlags)
			: Name(InName ? InName : TEXT(""))
			, Help(InHelp ? InHelp : TEXT(""))
			, Flags(InFlags)
			, SerialNumber(NextSerialNumber())
		{
		}

	protected:
		// Numbers start at 1 and are not handed out twice in a run. Relaxed order is enough
		// because only uniqueness matters; no other data is published through the counter.
		static uint64 NextSerialNumber()
		{
			static std::atomic<uint64> Counter{0};
			return Counter.fetch_add(1, std::memory_order_relaxed) + 1;
		}

		FString Name;
		FString Help;
		// One word holds two things: the behaviour flags in the low 16 bits and, for variables,
		// the last setter's priority in the top byte.
		std::atomic<uint32> Flags;
		const uint64 SerialNumber;
	};

	// Value storage of a variable that owns its value: lock-free for the scalar types.
	template <typename T>
	struct TOwnedStorage
	{
		// Load and Store are relaxed: a reader on another thread gets a whole value, old or new,
		// but may conclude nothing about other memory written around the same time.
		explicit TOwnedStorage(const T& Initial) : Value(Initial) {}
		T Load() const { return Value.load(std::memory_order_relaxed); }
		void Store(const T& NewValue) { Value.store(NewValue, std::memory_order_relaxed); }
		std::atomic<T> Value;
	};

	// std::atomic requires a trivially copyable type, which a string owning memory is not, so a
	// mutex takes its place. Load returns a copy made under the lock, never a reference into the
	// guarded value.
	template <>
	struct TOwnedStorage<FString>
	{
		explicit TOwnedStorage(const FString& Initial) : Value(Initial) {}
		FString Load() const
		{
			std::lock_guard Lock(Mutex);
			return Value;
		}
		void Store(const FString& NewValue)
		{
			std::lock_guard Lock(Mutex);
			Value = NewValue;
		}
		mutable std::mutex Mutex;
		FString Value;
	};

	// Value storage of a variable bound to a variable of the module (game thread).
	template <typename T>
	struct TRefStorage
	{
		// Keeps only a reference and does no locking. When the module writes its variable
		// directly, the next Load sees the new value, but no priority check or change callback
		// takes place.
		explicit TRefStorage(T& InRef) : Ref(InRef) {}
		T Load() const { return Ref; }
		void Store(const T& NewValue) { Ref = NewValue; }
		T& Ref;
	};

	// T decides parsing and conversion, while StorageType decides where the value lives: inside
	// the object or in the caller's variable.
	template <typename T, typename StorageType>
	class TConsoleVariable final : public IConsoleVariable, private FConsoleObjectBase
	{
	public:
		// Init is a forwarding reference so that TRefStorage binds to the caller's own variable;
		// taken by value, it would bind to a parameter that dies with the constructor. Setter bits
		// in InFlags are masked off, so 0x08000004 becomes 0x4 and a new variable starts at the
		// lowest priority.
		template <typename InitType>
		TConsoleVariable(const TCHAR* InName, InitType&& Init, const TCHAR* InHelp, uint32 InFlags)
			: FConsoleObjectBase(InName, InHelp, (InFlags & ECVF_FlagMask) | ECVF_SetByConstructor)
			, Storage(std::forward<InitType>(Init))
		{
		}

		const TCHAR* GetName() const override { return *Name; }
		const TCHAR* GetHelp() const override { return *Help; }
		void SetHelp(const TCHAR* InHelp) override { Help = FString(InHelp ? InHelp : TEXT("")); }
		EConsoleVariableFlags GetFlags() const override { return static_cast<EConsoleVariableFlags>(Flags.load(std::memory_order_relaxed)); }
		// Replaces the whole word, setter byte included. Passing only behaviour flags therefore
		// puts the priority back to SetByConstructor; ClearFlags avoids this by starting from the
		// current flags.
		void SetFlags(EConsoleVariableFlags InFlags) override { Flags.store(InFlags, std::memory_order_relaxed); }
		uint64 GetSerialNumber() const override { return SerialNumber; }

		// Runs three checks in order: priority, read-only, syntax. Nothing is changed until all
		// have passed, so a refused call leaves value, flags and listeners untouched.
		bool Set(const TCHAR* InValue, EConsoleVariableFlags SetBy) override
		{
			const uint32 NewSetBy = SetBy & ECVF_SetByMask;
			const uint32 CurrentFlags = Flags.load(std::memory_order_relaxed);
			const uint32 OldSetBy = CurrentFlags & ECVF_SetByMask;
			// The setter codes are ordered numerically, so a plain comparison decides. After a
			// console set (0x08000000), a set by code (0x07000000) is refused; an equal priority
			// passes.
			if (NewSetBy < OldSetBy)
			{
				UE_LOG(LogConsoleManager, Warning,
					TEXT("Setting the console variable '%s' with '%s' was ignored as it is lower priority than the previous '%s'. Value remains '%s'"),
					*Name, GetConsoleVariableSetByName(static_cast<EConsoleVariableFlags>(NewSetBy)),
					GetConsoleVariableSetByName(static_cast<EConsoleVariableFlags>(OldSetBy)), *GetString());
				return false;
			}
			// Read-only blocks the console priority alone; code, command line and the other
			// setters can still change the variable.
			if ((CurrentFlags & ECVF_ReadOnly) != 0 && NewSetBy == ECVF_SetByConsole)
			{
				UE_LOG(LogConsoleManager, Warning, TEXT("Console variable '%s' is read only."), *Name);
				return false;
			}
			// Parsing goes into a local, so bad input cannot disturb the stored value.
			T Parsed{};
			if (!ParseValue(InValue, Parsed))
			{
				UE_LOG(LogConsoleManager, Warning, TEXT("'%s' is not a valid %s value for console variable '%s'. Value remains '%s'"),
					InValue ? InValue : TEXT(""), TypeName(Parsed), *Name, *GetString());
				return false;
			}
			Storage.Store(Parsed);
			// Swaps the setter byte and keeps the rest: 0x02000004 set by code becomes 0x07000004.
			// The word is read and written in separate steps, which relies on setters staying on
			// the game thread. It happens before the callbacks so that they see the new value
			// together with its new setter.
			Flags.store((CurrentFlags & ~static_cast<uint32>(ECVF_SetByMask)) | NewSetBy, std::memory_order_relaxed);

			// Local copies: a callback may replace the callback or add listeners.
			const FConsoleVariableDelegate Callback = OnChangedCallback;
			Callback.ExecuteIfBound(this);
			OnChanged.Broadcast(this);
			return true;
		}

		bool GetBool() const override { return AsBool(Storage.Load()); }
		int32 GetInt() const override { return AsInt(Storage.Load()); }
		float GetFloat() const override { return AsFloat(Storage.Load()); }
		FString GetString() const override { return AsString(Storage.Load()); }

		bool IsVariableBool() const override { return std::is_same_v<T, bool>; }
		bool IsVariableInt() const override { return std::is_same_v<T, int32>; }
		bool IsVariableFloat() const override { return std::is_same_v<T, float>; }
		bool IsVariableString() const override { return std::is_same_v<T, FString>; }

		void SetOnChangedCallback(const FConsoleVariableDelegate& Callback) override { OnChangedCallback = Callback; }
		// Hands out the live list, so the reference is valid only as long as the variable is
		// registered.
		FConsoleVariableMulticastDelegate& OnChangedDelegate() override { return OnChanged; }

	private:
		StorageType Storage;
		FConsoleVariableDelegate OnChangedCallback;
		FConsoleVariableMulticastDelegate OnChanged;
	};

	// Holds one delegate slot for each supported signature. Each registration overload fills a
	// single slot, and Execute finds out which one.
	class FConsoleCommand final : public IConsoleCommand, private FConsoleObjectBase
	{
	public:
		FConsoleCommand(const TCHAR* InName, const TCHAR* InHelp, uint32 InFlags)
			: FConsoleObjectBase(InName, InHelp, InFlags)
		{
		}

		const TCHAR* GetName() const override { return *Name; }
		const TCHAR* GetHelp() const override { return *Help; }
		void SetHelp(const TCHAR* InHelp) override { Help = FString(InHelp ? InHelp : TEXT("")); }
		EConsoleVariableFlags GetFlags() const override { return static_cast<EConsoleVariableFlags>(Flags.load(std::memory_order_relaxed)); }
		void SetFlags(EConsoleVariableFlags InFlags) override { Flags.store(InFlags, std::memory_order_relaxed); }
		uint64 GetSerialNumber() const override { return SerialNumber; }

		// Runs the first bound slot in the fixed order below and drops the inputs that its
		// signature does not take. A command registered with an unbound delegate returns false.
		bool Execute(const TArray<FString>& Args, UWorld* World) override
		{
			if (Plain.IsBound())
			{
				Plain.Execute();
				return true;
			}
			if (WithArgs.IsBound())
			{
				WithArgs.Execute(Args);
				return true;
			}
			if (WithWorld.IsBound())
			{
				WithWorld.Execute(World);
				return true;
			}
			if (WithWorldAndArgs.IsBound())
			{
				WithWorldAndArgs.Execute(Args, World);
				return true;
			}
			return false;
		}

		FConsoleCommandDelegate Plain;
		FConsoleCommandWithArgsDelegate WithArgs;
		FConsoleCommandWithWorldDelegate WithWorld;
		FConsoleCommandWithWorldAndArgsDelegate WithWorldAndArgs;
	};

	// Splits command arguments at white space; a double-quoted argument may contain spaces.
	TArray<FString> SplitArguments(std::string_view Text)
	{
		TArray<FString> Args;
		size_t Index = 0;
		while (Index < Text.size())
		{
			while (Index < Text.size() && std::isspace(static_cast<unsigned char>(Text[Index])))
			{
				++Index;
			}
			// Trailing white space ends here; going on would read past the end of the text.
			if (Index >= Text.size())
			{
				break;
			}
			std::string Arg;
			// A quote is special only at the start of an argument: "b c" in quotes is one
			// argument, whereas x"b c" splits into x"b and c". An empty pair of quotes yields an
			// empty argument.
			if (Text[Index] == '"')
			{
				++Index;
				while (Index < Text.size() && Text[Index] != '"')
				{
					Arg += Text[Index++];
				}
				// With no closing quote this steps one past the end, which the outer loop's
				// comparison tolerates; the text gathered so far is still added.
				++Index; // closing quote (or end)
			}
			else
			{
				while (Index < Text.size() && !std::isspace(static_cast<unsigned char>(Text[Index])))
				{
					Arg += Text[Index++];
				}
			}
			Args.Add(FString(Arg.c_str()));
		}
		return Args;
	}

	// The map's shared_ptr is the lasting owner of each object; other code holds raw pointers, or
	// a temporary shared_ptr during a call.
	class FConsoleManager final : public IConsoleManager
	{
	public:
		// Runs inside the static initialiser of IConsoleManager::Get, so it must not call Get
		// itself. "Log" is put straight into the map without the lock because no other thread can
		// reach the manager yet.
		FConsoleManager()
		{
			FConsoleCommand* LogCommand = new FConsoleCommand(TEXT("Log"),
				TEXT("Log <Category> <Verbosity>: changes the run-time verbosity of a log category (Verbosity is NoLogging, Fatal, Error, Warning, Display, Log, Verbose, VeryVerbose, All or Default)."),
				ECVF_Default);
			LogCommand->WithArgs.BindLambda([](const TArray<FString>& Args) {
				FString Joined;
				// Puts the split arguments back into one line for the log manager, for example
				// "LogFoo Verbose " with a trailing space.
				for (const FString& Arg : Args)
				{
					Joined += Arg;
					Joined += TEXT(" ");
				}
				FLogManager::ProcessLogCommand(*Joined);
			});
			Objects.emplace(ToLowerKey(TEXT("Log")), std::shared_ptr<IConsoleObject>(LogCommand));
		}

		// In each of these overloads, ownership of the new object passes to AddVariable, which
		// also destroys it when the name is refused.
		IConsoleVariable* RegisterConsoleVariable(const TCHAR* Name, bool DefaultValue, const TCHAR* Help, uint32 Flags) override
		{
			return AddVariable(new TConsoleVariable<bool, TOwnedStorage<bool>>(Name, DefaultValue, Help, Flags));
		}
		IConsoleVariable* RegisterConsoleVariable(const TCHAR* Name, int32 DefaultValue, const TCHAR* Help, uint32 Flags) override
		{
			return AddVariable(new TConsoleVariable<int32, TOwnedStorage<int32>>(Name, DefaultValue, Help, Flags));
		}
		IConsoleVariable* RegisterConsoleVariable(const TCHAR* Name, float DefaultValue, const TCHAR* Help, uint32 Flags) override
		{
			return AddVariable(new TConsoleVariable<float, TOwnedStorage<float>>(Name, DefaultValue, Help, Flags));
		}
		IConsoleVariable* RegisterConsoleVariable(const TCHAR* Name, const FString& DefaultValue, const TCHAR* Help, uint32 Flags) override
		{
			return AddVariable(new TConsoleVariable<FString, TOwnedStorage<FString>>(Name, DefaultValue, Help, Flags));
		}

		// RefValue is passed as an lvalue, so the variable's constructor deduces a reference and
		// the storage binds to the caller's variable itself.
		IConsoleVariable* RegisterConsoleVariableRef(const TCHAR* Name, bool& RefValue, const TCHAR* Help, uint32 Flags) override
		{
			return AddVariable(new TConsoleVariable<bool, TRefStorage<bool>>(Name, RefValue, Help, Flags));
		}
		IConsoleVariable* RegisterConsoleVariableRef(const TCHAR* Name, int32& RefValue, const TCHAR* Help, uint32 Flags) override
		{
			return AddVariable(new TConsoleVariable<int32, TRefStorage<int32>>(Name, RefValue, Help, Flags));
		}
		IConsoleVariable* RegisterConsoleVariableRef(const TCHAR* Name, float& RefValue, const TCHAR* Help, uint32 Flags) override
		{
			return AddVariable(new TConsoleVariable<float, TRefStorage<float>>(Name, RefValue, Help, Flags));
		}
		IConsoleVariable* RegisterConsoleVariableRef(const TCHAR* Name, FString& RefValue, const TCHAR* Help, uint32 Flags) override
		{
			return AddVariable(new TConsoleVariable<FString, TRefStorage<FString>>(Name, RefValue, Help, Flags));
		}

		IConsoleCommand* RegisterConsoleCommand(const TCHAR* Name, const TCHAR* Help, const FConsoleCommandDelegate& Command, uint32 Flags) override
		{
			FConsoleCommand* Object = new FConsoleCommand(Name, Help, Flags);
			// The delegate is set before AddCommand because the object can be found by other
			// threads as soon as it is in the map.
			Object->Plain = Command;
			return AddCommand(Object);
		}
		IConsoleCommand* RegisterConsoleCommand(const TCHAR* Name, const TCHAR* Help, const FConsoleCommandWithArgsDelegate& Command, uint32 Flags) override
		{
			FConsoleCommand* Object = new FConsoleCommand(Name, Help, Flags);
			Object->WithArgs = Command;
			return AddCommand(Object);
		}
		IConsoleCommand* RegisterConsoleCommand(const TCHAR* Name, const TCHAR* Help, const FConsoleCommandWithWorldDelegate& Command, uint32 Flags) override
		{
			FConsoleCommand* Object = new FConsoleCommand(Name, Help, Flags);
			Object->WithWorld = Command;
			return AddCommand(Object);
		}
		IConsoleCommand* RegisterConsoleCommand(const TCHAR* Name, const TCHAR* Help, const FConsoleCommandWithWorldAndArgsDelegate& Command,
			uint32 Flags) override
		{
			FConsoleCommand* Object = new FConsoleCommand(Name, Help, Flags);
			Object->WithWorldAndArgs = Command;
			return AddCommand(Object);
		}

		// Searches by address and never dereferences Object, so a pointer whose object is already
		// gone is looked for without being read. The cost is a walk over the whole map.
		void UnregisterConsoleObject(IConsoleObject* Object) override
		{
			if (Object == nullptr)
			{
				return;
			}
			std::shared_ptr<IConsoleObject> Removed; // destroyed outside the lock
			std::unique_lock Lock(Mutex);
			for (auto It = Objects.begin(); It != Objects.end(); ++It)
			{
				if (It->second.get() == Object)
				{
					Removed = std::move(It->second);
					Objects.erase(It);
					break;
				}
			}
			// Releasing the lock first lets the object's destructor, and whatever its delegates
			// own, run without holding the registry.
			Lock.unlock();
		}

		// Finds the object by its lower-case key; an unknown or null name does nothing.
		void UnregisterConsoleObject(const TCHAR* Name) override
		{
			std::shared_ptr<IConsoleObject> Removed;
			std::unique_lock Lock(Mutex);
			auto It = Objects.find(ToLowerKey(Name));
			if (It != Objects.end())
			{
				Removed = std::move(It->second);
				Objects.erase(It);
			}
			Lock.unlock();
		}

		// The temporary shared_ptr ends with this call, so the raw result is kept alive only by
		// the map and dangles once the object is unregistered. The unnamed flag has no effect.
		IConsoleObject* FindConsoleObject(const TCHAR* Name, bool) const override { return FindShared(Name).get(); }

		// Gives null both for an unknown name and for a name that belongs to a command.
		IConsoleVariable* FindConsoleVariable(const TCHAR* Name, bool) const override
		{
			IConsoleObject* Object = FindConsoleObject(Name, false);
			return Object ? Object->AsVariable() : nullptr;
		}

		bool IsNameRegistered(const TCHAR* Name) const override { return FindConsoleObject(Name, false) != nullptr; }

		// Splits the line into a name and the rest, finds the object, then prints, sets or
		// executes. "  r.Foo  12 " gives the name "r.Foo" and the rest "12".
		bool ProcessUserConsoleInput(const TCHAR* Input, UWorld* World) override
		{
			const std::string_view Line = Trim(Input ? Input : "");
			if (Line.empty())
			{
				return false;
			}
			size_t NameEnd = 0;
			while (NameEnd < Line.size() && !std::isspace(static_cast<unsigned char>(Line[NameEnd])))
			{
				++NameEnd;
			}
			// Copied into a string because the lookup needs a terminated name, which a view into
			// the middle of the line is not.
			const std::string Name(Line.substr(0, NameEnd));
			const std::string_view Rest = Trim(Line.substr(NameEnd));

			// Held for the whole call: a command may unregister itself while it runs.
			const std::shared_ptr<IConsoleObject> Object = FindShared(Name.c_str());
			if (!Object)
			{
				// The view has no terminator of its own, so its length is passed to the format
				// explicitly.
				UE_LOG(LogConsoleResponse, Warning, TEXT("Command not recognized: %.*s"), static_cast<int>(Line.size()), Line.data());
				return false;
			}

			if (IConsoleVariable* Variable = Object->AsVariable())
			{
				if (Rest.empty())
				{
					UE_LOG(LogConsoleResponse, Display, TEXT("%s = \"%s\""), Variable->GetName(), *Variable->GetString());
					return true;
				}
				if (Rest == "?")
				{
					UE_LOG(LogConsoleResponse, Display, TEXT("%s: %s"), Variable->GetName(), Variable->GetHelp());
					return true;
				}
				std::string_view Value = Rest;
				// Removes one surrounding pair of quotes, which is how an empty string can be
				// entered, since a bare name only prints. The size test keeps a lone quote from
				// counting as both the opening and the closing one.
				if (Value.size() >= 2 && Value.front() == '"' && Value.back() == '"')
				{
					Value = Value.substr(1, Value.size() - 2);
				}
				const std::string ValueText(Value);
				// Set has already logged why it refused, so nothing is added here.
				if (!Variable->Set(ValueText.c_str(), ECVF_SetByConsole))
				{
					return false;
				}
				// Reads the value back instead of echoing the input: "1.5" given to an int32
				// variable shows "1".
				UE_LOG(LogConsoleResponse, Display, TEXT("%s = \"%s\""), Variable->GetName(), *Variable->GetString());
				return true;
			}

			if (IConsoleCommand* Command = Object->AsCommand())
			{
				// A lone "?" is caught here, so a command never receives it as its only argument;
				// "? x" is passed on.
				if (Rest == "?")
				{
					UE_LOG(LogConsoleResponse, Display, TEXT("%s: %s"), Command->GetName(), Command->GetHelp());
					return true;
				}
				return Command->Execute(SplitArguments(Rest), World);
			}
			return false;
		}

	private:
		// The shared_ptr is copied while the lock is held, so an unregistration on another thread
		// cannot destroy the object between lookup and use. Readers share the lock and do not
		// block each other.
		std::shared_ptr<IConsoleObject> FindShared(const TCHAR* Name) const
		{
			std::shared_lock Lock(Mutex);
			auto It = Objects.find(ToLowerKey(Name));
			return It != Objects.end() ? It->second : nullptr;
		}

		// Takes ownership at once, so both refusals below destroy the object. On success the map's
		// copy of the pointer keeps it alive after Owned goes away.
		template <typename ObjectType>
		ObjectType* Add(ObjectType* Object)
		{
			std::shared_ptr<IConsoleObject> Owned(Object);
			if (Object->GetName()[0] == '\0')
			{
				UE_LOG(LogConsoleManager, Error, TEXT("A console object needs a name."));
				return nullptr;
			}
			std::unique_lock Lock(Mutex);
			// emplace leaves an existing entry as it is, so the first registration of a name wins,
			// even if the second differs in type or only in case.
			const auto [It, bInserted] = Objects.emplace(ToLowerKey(Object->GetName()), Owned);
			if (!bInserted)
			{
				// Unlocked before logging, so the log call does not run under the registry lock.
				// Owned still holds the rejected object, which keeps its name readable for the
				// message.
				Lock.unlock();
				UE_LOG(LogConsoleManager, Error, TEXT("Console object named '%s' already exists; the second registration is ignored."), Object->GetName());
				return nullptr;
			}
			return Object;
		}

		IConsoleVariable* AddVariable(IConsoleVariable* Variable) { return Add(Variable); }
		IConsoleCommand* AddCommand(IConsoleCommand* Command) { return Add(Command); }

		// Guards the map alone, not the values or delegates inside the objects. It is mutable so
		// that const lookups can lock it.
		mutable std::shared_mutex Mutex;
		std::unordered_map<std::string, std::shared_ptr<IConsoleObject>> Objects;
	};
}

// Masks its argument first, so a full flags word works too: 0x07000004 gives "SetByCode". A setter
// code outside the list, such as 0x09000000, gives "SetByUnknown".
const TCHAR* GetConsoleVariableSetByName(EConsoleVariableFlags SetBy)
{
	switch (SetBy & ECVF_SetByMask)
	{
	case ECVF_SetByConstructor: return TEXT("SetByConstructor");
	case ECVF_SetByScalability: return TEXT("SetByScalability");
	case ECVF_SetByGameSetting: return TEXT("SetByGameSetting");
	case ECVF_SetByProjectSetting: return TEXT("SetByProjectSetting");
	case ECVF_SetByDeviceProfile: return TEXT("SetByDeviceProfile");
	case ECVF_SetByConsoleVariablesIni: return TEXT("SetByConsoleVariablesIni");
	case ECVF_SetByCommandline: return TEXT("SetByCommandline");
	case ECVF_SetByCode: return TEXT("SetByCode");
	case ECVF_SetByConsole: return TEXT("SetByConsole");
	default: return TEXT("SetByUnknown");
	}
}

// Goes through text so that numbers meet the same checks, conversions and callbacks as console
// input.
bool IConsoleVariable::Set(int32 Value, EConsoleVariableFlags SetBy)
{
	return Set(std::to_string(Value).c_str(), SetBy);
}

bool IConsoleVariable::Set(float Value, EConsoleVariableFlags SetBy)
{
	return Set(fmt::format("{}", Value).c_str(), SetBy);
}

// Created on the first call, so static registrations work whatever order translation units are
// initialised in; the language makes this initialisation thread-safe.
IConsoleManager& IConsoleManager::Get()
{
	// Leaked on purpose: static console objects unregister from their destructors at exit.
	static FConsoleManager* Manager = new FConsoleManager();
	return *Manager;
}

// Variable stays null when the manager refuses the name; RefValue then remains an ordinary
// variable with no console access.
FAutoConsoleVariableRef::FAutoConsoleVariableRef(const TCHAR* Name, bool& RefValue, const TCHAR* Help, uint32 Flags)
	: Variable(IConsoleManager::Get().RegisterConsoleVariableRef(Name, RefValue, Help, Flags))
{
}

FAutoConsoleVariableRef::FAutoConsoleVariableRef(const TCHAR* Name, int32& RefValue, const TCHAR* Help, uint32 Flags)
	: Variable(IConsoleManager::Get().RegisterConsoleVariableRef(Name, RefValue, Help, Flags))
{
}

FAutoConsoleVariableRef::FAutoConsoleVariableRef(const TCHAR* Name, float& RefValue, const TCHAR* Help, uint32 Flags)
	: Variable(IConsoleManager::Get().RegisterConsoleVariableRef(Name, RefValue, Help, Flags))
{
}

FAutoConsoleVariableRef::FAutoConsoleVariableRef(const TCHAR* Name, FString& RefValue, const TCHAR* Help, uint32 Flags)
	: Variable(IConsoleManager::Get().RegisterConsoleVariableRef(Name, RefValue, Help, Flags))
{
}

// The callback is attached after registration, so it is not called for the initial value.
FAutoConsoleVariableRef::FAutoConsoleVariableRef(const TCHAR* Name, float& RefValue, const TCHAR* Help, const FConsoleVariableDelegate& Callback,
	uint32 Flags)
	: FAutoConsoleVariableRef(Name, RefValue, Help, Flags)
{
	if (Variable != nullptr)
	{
		Variable->SetOnChangedCallback(Callback);
	}
}

// Unregisters by pointer, not by name: an object whose registration was refused holds null and
// cannot remove the one that got the name first.
FAutoConsoleVariableRef::~FAutoConsoleVariableRef()
{
	if (Variable != nullptr)
	{
		IConsoleManager::Get().UnregisterConsoleObject(Variable);
	}
}

// As with variables, Command is null when the name was refused, and the destructor then has
// nothing to remove.
FAutoConsoleCommand::FAutoConsoleCommand(const TCHAR* Name, const TCHAR* Help, const FConsoleCommandDelegate& InCommand, uint32 Flags)
	: Command(IConsoleManager::Get().RegisterConsoleCommand(Name, Help, InCommand, Flags))
{
}

FAutoConsoleCommand::FAutoConsoleCommand(const TCHAR* Name, const TCHAR* Help, const FConsoleCommandWithArgsDelegate& InCommand, uint32 Flags)
	: Command(IConsoleManager::Get().RegisterConsoleCommand(Name, Help, InCommand, Flags))
{
}

FAutoConsoleCommand::FAutoConsoleCommand(const TCHAR* Name, const TCHAR* Help, const FConsoleCommandWithWorldDelegate& InCommand, uint32 Flags)
	: Command(IConsoleManager::Get().RegisterConsoleCommand(Name, Help, InCommand, Flags))
{
}

FAutoConsoleCommand::FAutoConsoleCommand(const TCHAR* Name, const TCHAR* Help, const FConsoleCommandWithWorldAndArgsDelegate& InCommand,
	uint32 Flags)
	: Command(IConsoleManager::Get().RegisterConsoleCommand(Name, Help, InCommand, Flags))
{
}

FAutoConsoleCommand::~FAutoConsoleCommand()
{
	if (Command != nullptr)
	{
		IConsoleManager::Get().UnregisterConsoleObject(Command);
	}
}

// Works backwards, removing the latest registrations first. Emptying the list at the end makes a
// second call, such as the one from the destructor, do nothing.
void FConsoleObjectList::UnregisterAll()
{
	IConsoleManager& Manager = IConsoleManager::Get();
	for (int32 Index = Objects.Num() - 1; Index >= 0; --Index)
	{
		IConsoleObject* Object = Manager.FindConsoleObject(*Objects[Index].Name, false);
		// The name may have been registered again since: if the list recorded serial 7 and the
		// lookup finds 12, the newer object belongs to someone else and stays.
		if (Object != nullptr && Object->GetSerialNumber() == Objects[Index].SerialNumber)
		{
			Manager.UnregisterConsoleObject(Object);
		}
	}
	Objects.Reset();
}
