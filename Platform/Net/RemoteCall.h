// Remote calls: server calls (client to server), client calls (server to the owning client) and
// multicasts (server to every client the actor is relevant to), reliable or unreliable.
//
// Declare the three functions in the class and define the call in the .cpp with KNET_RPC:
//
//     // MyActor.h
//     void ServerSetValue(int32 Value);                  // the call
//     void ServerSetValue_Implementation(int32 Value);   // runs on the server
//     bool ServerSetValue_Validate(int32 Value);         // optional: false refuses the call
//
//     // MyActor.cpp
//     KNET_RPC(AMyActor, ServerSetValue, Server, Reliable, (int32 Value), (Value))
//
// KNET_RPC registers the call from a static initialiser: put it in the .cpp that defines the class's
// other members (its constructor at least), so that it is linked whenever the class is.
//
// A call runs where it must: a server call made on the server, a client call made for an actor whose
// owner is local, and every call in standalone play run at once; a multicast made on the server runs
// there and is sent. A call that cannot reach its destination is dropped with a warning (a server call
// on an actor this client does not own). The receiving server trusts nothing: the target must be owned
// by the sending connection, the function must be a server call, the arguments must read cleanly, and
// _Validate must accept them. Arguments may be any type a reflected property may have.
// Leaves out: calls on objects that are not replicated, and function-level reflection.
//
// Game thread only.
#pragma once

#include "Core/CoreTypes.h"
#include "Core/String/Name.h"
#include "Net/Serialization/NetArchive.h"
#include "Net/Serialization/NetPropertySerialization.h"
#include "Object/Reflection/Property.h"
#include "Object/UObject/Class.h"

#include <memory>
#include <tuple>
#include <type_traits>
#include <utility>

class UObject;
class UClass;
class UNetDriver;

enum class ERemoteCallType : uint8
{
	Server,
	Client,
	NetMulticast,
};

enum class ERemoteCallResult : uint8
{
	Executed,
	MalformedArguments,
	ValidationFailed,
};

struct FRemoteFunction
{
	const TCHAR* Name = nullptr;
	ERemoteCallType Type = ERemoteCallType::Server;
	bool bReliable = true;
	UClass* (*GetClass)() = nullptr;
	// Reads the arguments and runs _Validate then _Implementation on Target (of GetClass()).
	ERemoteCallResult (*Receive)(UObject* Target, FNetReader& Arguments, const FNetObjectMap& Objects) = nullptr;
};

// Every remote function, by class and name. Registration happens in the static initialisers of the .cpp
// that defines the calls (linked whenever the class is).
class FRemoteFunctionRegistry
{
public:
	static bool Register(const FRemoteFunction* Function);
	// The function of that name declared by Class or one of its supers, or null.
	static const FRemoteFunction* Find(const UClass* Class, FName Name);
};

namespace Kestrune::Net
{
	// Where a call goes; decided by the net mode, the object's role and its owning connection.
	struct FRemoteCallRoute
	{
		UNetDriver* Driver = nullptr;
		bool bLocal = false;
		bool bRemote = false;
	};
	FRemoteCallRoute RouteRemoteCall(UObject* Object, const FRemoteFunction& Function);
	void SendRemoteCall(const FRemoteCallRoute& Route, UObject* Object, const FRemoteFunction& Function, TArray<uint8>&& Arguments);
	const FNetObjectMap& GetObjectMap(const FRemoteCallRoute& Route);
	void LogValidationFailed(const UObject* Object, const FRemoteFunction& Function);

	// A property descriptor for a C++ argument type, to write and read it.
	template <typename T>
	const FProperty& GetArgumentProperty()
	{
		static const std::unique_ptr<FProperty> Property = ::Kestrune::ReflectionPrivate::MakeProperty<T>(FName(TEXT("Argument")));
		return *Property;
	}

	template <typename T>
	void WriteArgument(FNetWriter& Writer, const FNetObjectMap& Objects, const T& Value)
	{
		WriteValue(GetArgumentProperty<T>(), &Value, Writer, Objects);
	}

	template <typename TClass, typename TValidate, typename... TParams>
	ERemoteCallResult ReceiveRemoteCall(UObject* Target, void (TClass::*Implementation)(TParams...), TValidate Validate,
		FNetReader& Reader, const FNetObjectMap& Objects)
	{
		std::tuple<std::decay_t<TParams>...> Arguments;
		const bool bRead = std::apply(
			[&](auto&... Argument) {
				return (ReadValue(GetArgumentProperty<std::decay_t<decltype(Argument)>>(), &Argument, Reader, Objects) && ... && true);
			},
			Arguments);
		if (!bRead || !Reader.AtEnd())
		{
			if (!Reader.IsError())
			{
				Reader.SetError(TEXT("trailing bytes after the arguments"));
			}
			return ERemoteCallResult::MalformedArguments;
		}
		TClass* Object = static_cast<TClass*>(Target);
		const bool bValid = std::apply([&](auto&... Argument) { return Validate(Object, Argument...); }, Arguments);
		if (!bValid)
		{
			return ERemoteCallResult::ValidationFailed;
		}
		std::apply([&](auto&... Argument) { (Object->*Implementation)(Argument...); }, Arguments);
		return ERemoteCallResult::Executed;
	}

	template <typename TClass, typename TValidate, typename... TParams, typename... TArgs>
	void CallRemoteFunction(TClass* Object, const FRemoteFunction& Function, void (TClass::*Implementation)(TParams...),
		TValidate Validate, const TArgs&... Arguments)
	{
		static_assert(sizeof...(TParams) == sizeof...(TArgs), "KNET_RPC: the call and _Implementation take the same parameters");
		const FRemoteCallRoute Route = RouteRemoteCall(Object, Function);
		if (Route.bRemote)
		{
			FNetWriter Writer;
			const FNetObjectMap& Objects = GetObjectMap(Route);
			(WriteArgument<std::decay_t<TParams>>(Writer, Objects, Arguments), ...);
			SendRemoteCall(Route, Object, Function, Writer.TakeBytes());
		}
		if (Route.bLocal)
		{
			if (Validate(Object, Arguments...))
			{
				(Object->*Implementation)(Arguments...);
			}
			else
			{
				LogValidationFailed(Object, Function);
			}
		}
	}
}

#define KESTRUNE_RPC_LEADING_COMMA(...) __VA_OPT__(, ) __VA_ARGS__

#define KESTRUNE_RPC_VALIDATOR(Func)                                                  \
	[](auto* ValidateObject, const auto&... ValidateArgs) -> bool {                  \
		if constexpr (requires { ValidateObject->Func##_Validate(ValidateArgs...); }) \
		{                                                                             \
			return ValidateObject->Func##_Validate(ValidateArgs...);                  \
		}                                                                             \
		else                                                                          \
		{                                                                             \
			return true;                                                              \
		}                                                                             \
	}

// Defines TClass::Func (Params, with the argument names in Args) as a remote call of CallType (Server,
// Client or NetMulticast) and Reliability (Reliable or Unreliable), and registers it.
#define KNET_RPC(TClass, Func, CallType, Reliability, Params, Args)                                                   \
	namespace                                                                                                           \
	{                                                                                                                   \
		ERemoteCallResult KestruneRpcReceive_##TClass##_##Func(UObject* Target, FNetReader& Reader, const FNetObjectMap& Objects) \
		{                                                                                                               \
			return ::Kestrune::Net::ReceiveRemoteCall(Target, &TClass::Func##_Implementation, KESTRUNE_RPC_VALIDATOR(Func), Reader, Objects); \
		}                                                                                                               \
		const FRemoteFunction KestruneRpc_##TClass##_##Func{                                                            \
			TEXT(#Func), ERemoteCallType::CallType, KESTRUNE_RPC_IS_RELIABLE_##Reliability, &TClass::StaticClass,        \
			&KestruneRpcReceive_##TClass##_##Func};                                                                     \
		[[maybe_unused]] const bool bKestruneRpcRegistered_##TClass##_##Func =                                          \
			FRemoteFunctionRegistry::Register(&KestruneRpc_##TClass##_##Func);                                          \
	}                                                                                                                   \
	void TClass::Func Params                                                                                            \
	{                                                                                                                   \
		::Kestrune::Net::CallRemoteFunction(this, KestruneRpc_##TClass##_##Func, &TClass::Func##_Implementation,        \
			KESTRUNE_RPC_VALIDATOR(Func) KESTRUNE_RPC_LEADING_COMMA Args);                                              \
	}

#define KESTRUNE_RPC_IS_RELIABLE_Reliable true
#define KESTRUNE_RPC_IS_RELIABLE_Unreliable false
