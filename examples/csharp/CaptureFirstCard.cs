// SPDX-FileCopyrightText: The enrolment-reader authors
//
// SPDX-License-Identifier: MIT

// Reads one card from the first attached card reader through enrolment-reader.
//
// Usage: CaptureFirstCard.exe TOOL [TIMEOUT_SECONDS]
//
// Prints the card number (Wiegand 26) alone on a line and exits 0. When the tool reports a
// failure it prints the tool's message on standard error and exits with the tool's code (1 or
// 2); when no card reader is attached, exits 4; when the tool printed no document (it is
// missing, was killed, or did not answer within TIMEOUT_SECONDS, 30 by default), exits 3.
// The reader's login comes from CARD_READER_USER and CARD_READER_PASSWORD (the tool's defaults
// when unset).
//
// C# 4 for .NET Framework 4 or later: csc CaptureFirstCard.cs /r:System.Runtime.Serialization.dll
using System;
using System.ComponentModel;
using System.Diagnostics;
using System.IO;
using System.Runtime.InteropServices;
using System.Runtime.Serialization;
using System.Runtime.Serialization.Json;
using System.Text;
using System.Threading;

[DataContract]
class Device
{
    [DataMember(Name = "id")] public string Id;
}

// Every document the tool prints, as far as this program reads it; absent members stay null.
[DataContract]
class Document
{
    [DataMember(Name = "devices")] public Device[] Devices;
    [DataMember(Name = "card_id")] public string CardId;
    [DataMember(Name = "error_message")] public string ErrorMessage;
}

class NoDocumentException : Exception
{
    public NoDocumentException(string message) : base(message) { }
}

static class CaptureFirstCard
{
    const int NoDocument = 3;
    const int NoReader = 4;
    // The message of a failed card read: no card was presented, or the reader gave up waiting.
    const string NoCard = "Failed to capture card ";
    // No dialog for a vendor DLL that cannot be loaded: the loader binds them before the tool
    // runs, with the error mode the tool inherits from this process (SetErrorMode in the Windows
    // API). A crash inside a vendor SDK shows none either way: the tool sets that flag itself.
    const uint SemFailCriticalErrors = 0x0001;
    const uint SemNoGpFaultErrorBox = 0x0002;

    [DllImport("kernel32.dll")]
    static extern uint SetErrorMode(uint mode);

    static int Main(string[] args)
    {
        if (args.Length < 1 || args.Length > 2)
        {
            Console.Error.WriteLine("usage: CaptureFirstCard.exe TOOL [TIMEOUT_SECONDS]");
            return NoDocument;
        }
        // On Windows only: elsewhere (Mono on Linux) there is no such call, and no dialog.
        if (Environment.OSVersion.Platform == PlatformID.Win32NT)
            SetErrorMode(SemFailCriticalErrors | SemNoGpFaultErrorBox);
        try
        {
            return Capture(args[0], args.Length == 2 ? int.Parse(args[1]) : 30);
        }
        catch (NoDocumentException problem)
        {
            Console.Error.WriteLine(problem.Message);
            return NoDocument;
        }
    }

    static int Capture(string tool, int timeoutSeconds)
    {
        int code;
        Document listing = RunTool(tool, "--list card", timeoutSeconds, null, out code);
        if (listing.ErrorMessage != null)
        {
            Console.Error.WriteLine(listing.ErrorMessage);
            return code; // the document's "error_code" is the exit code too
        }
        if (listing.Devices == null || listing.Devices.Length == 0)
        {
            Console.Error.WriteLine("no card reader is attached");
            return NoReader;
        }

        // The login goes to the tool in its environment, for the capture only: never on its
        // command line, which other users of the machine can read.
        Action<ProcessStartInfo> login = start =>
        {
            start.EnvironmentVariables["ENROLMENT_READER_CARD_USER"] = Setting("CARD_READER_USER", "admin");
            start.EnvironmentVariables["ENROLMENT_READER_CARD_PASSWORD"] = Setting("CARD_READER_PASSWORD", "80642");
        };
        string arguments = "--capture " + Quote(listing.Devices[0].Id) + " --wiegand 26";
        Document card = RunTool(tool, arguments, timeoutSeconds, login, out code);
        if (card.ErrorMessage != null)
        {
            Console.Error.WriteLine(card.ErrorMessage);
            if (card.ErrorMessage.StartsWith(NoCard, StringComparison.Ordinal))
                Console.Error.WriteLine("no card was read: present a card and try again");
            return code;
        }
        Console.WriteLine(card.CardId);
        return 0;
    }

    // Runs the tool once; returns its document and exit code.
    static Document RunTool(string tool, string arguments, int timeoutSeconds, Action<ProcessStartInfo> prepare,
                            out int code)
    {
        var start = new ProcessStartInfo(tool, arguments);
        start.UseShellExecute = false;
        start.RedirectStandardOutput = true;
        if (prepare != null)
            prepare(start);
        Process process;
        try
        {
            process = Process.Start(start);
        }
        catch (Win32Exception error)
        {
            throw new NoDocumentException("cannot start " + tool + ": " + error.Message);
        }
        using (process)
        {
            // Read on another thread, so that the wait below can give up. The tool has no
            // timeout of its own: a capture waits as long as the reader does.
            string output = null;
            var reader = new Thread(() => output = process.StandardOutput.ReadToEnd());
            reader.Start();
            if (!process.WaitForExit(timeoutSeconds * 1000))
            {
                process.Kill();
                reader.Join();
                throw new NoDocumentException(tool + " did not answer within " + timeoutSeconds +
                                              " s and was stopped");
            }
            reader.Join();
            code = process.ExitCode;
            try
            {
                var serializer = new DataContractJsonSerializer(typeof(Document));
                using (var text = new MemoryStream(Encoding.UTF8.GetBytes(output.Trim())))
                    return (Document)serializer.ReadObject(text);
            }
            catch (SerializationException)
            {
                // A vendor library that cannot be loaded stops the tool before it prints anything.
                throw new NoDocumentException(tool + " printed no document (exit code " + code + ")");
            }
        }
    }

    static string Setting(string name, string fallback)
    {
        return Environment.GetEnvironmentVariable(name) ?? fallback;
    }

    // ProcessStartInfo takes one command line; quoted this way, the tool's C runtime reads the
    // argument back unchanged.
    static string Quote(string argument)
    {
        var text = new StringBuilder("\"");
        int backslashes = 0;
        foreach (char c in argument)
        {
            if (c == '\\')
            {
                ++backslashes;
                continue;
            }
            text.Append('\\', c == '"' ? backslashes * 2 + 1 : backslashes).Append(c);
            backslashes = 0;
        }
        return text.Append('\\', backslashes * 2).Append('"').ToString();
    }
}
