// The compatibility peer of the binary object stream tests: Mono's BinaryFormatter writing and reading
// classes with the names and fields of our records. Built by the tests with mcs as ZombieParty.exe, so
// that its assembly is the library our records name (see RecordLibrary.h).
//
//   mono ZombieParty.exe write KIND OUT.bin     writes the sample record of KIND
//   mono ZombieParty.exe read KIND IN.bin OUT.txt   reads a stream as KIND and prints its fields
//
// The samples must match those of MonoPeerTest.cpp, and the printed form its Print().
using System;
using System.Collections.Generic;
using System.IO;
using System.Reflection;
using System.Runtime.Serialization;
using System.Runtime.Serialization.Formatters.Binary;
using System.Text;

[assembly: AssemblyVersion("1.0.0.0")]

[Serializable]
public class AdsFrequencyDef {
    public int Interstitial = 90;
    public int RetryTime = 10;
    public int WaitingTime = 300;
    public int NumOfRetry = 3;
}

[Serializable]
public class RecognizerData {
    public string Content = "";
}

namespace Nubrisk {
[Serializable]
public class GameConfig {
    public string cfgId = "localConfig";
    public int pushNotificationMinLevel = 15;
    public string debugCode = "";
    public List<string> levelsData;
    public AdsFrequencyDef adsFrequencyDef;
}
}

namespace Nubrisk.SDK {
[Serializable]
public class TrackingEvent {
    public string eventName;
    public string value;
    public long timeInMs;
    public string id;
    public string cfgId;
    public string appVersion;

    public TrackingEvent(string eventName, string value, long timeInMs, string id, string cfgId, string appVersion) {
        this.eventName = eventName;
        this.value = value;
        this.timeInMs = timeInMs;
        this.id = id;
        this.cfgId = cfgId;
        this.appVersion = appVersion;
    }
}
}

// Streams name our library with whatever version; the binder maps any of them (and lists of our classes)
// onto the classes above, so reading never depends on the exact library text.
class RecordBinder : SerializationBinder {
    const string ListPrefix = "System.Collections.Generic.List`1[[";

    static Type Local(string typeName) { return typeof(RecordBinder).Assembly.GetType(typeName); }

    public override Type BindToType(string assemblyName, string typeName) {
        if (typeName.StartsWith(ListPrefix)) {
            string element = typeName.Substring(ListPrefix.Length);
            int end = element.IndexOfAny(new[] { ',', ']' });
            Type local = Local(end < 0 ? element : element.Substring(0, end));
            if (local != null) return typeof(List<>).MakeGenericType(local);
            return null;
        }
        if (assemblyName.StartsWith("ZombieParty,")) return Local(typeName);
        return null;
    }
}

public static class Peer {
    static Nubrisk.SDK.TrackingEvent[] SampleEvents() {
        // Literals only: .NET shares a string by reference, we share equal texts, and literals are interned,
        // so both write the same references.
        return new[] {
            new Nubrisk.SDK.TrackingEvent("loading_start", null, 1766500000123L, "3f2b8c1e-0d4a-4e7b-9a61-5c2f8e9d0b17", "localConfig", "1.2-42"),
            new Nubrisk.SDK.TrackingEvent("completed_level_1", "RidgeGlide_1", 1766500004567L, "3f2b8c1e-0d4a-4e7b-9a61-5c2f8e9d0b17", "localConfig", "1.2-42"),
            new Nubrisk.SDK.TrackingEvent("zombi\u00e9_\u30be\u30f3\u30d3_\U0001F9DF", "", -1L, "", "cfg-\u00fc", "1.2-42"),
        };
    }

    static object Sample(string kind) {
        switch (kind) {
            case "config-default": return new Nubrisk.GameConfig();
            case "config-full": {
                var config = new Nubrisk.GameConfig();
                config.cfgId = "cfg_2024_11";
                config.pushNotificationMinLevel = 7;
                config.debugCode = "zp42";
                config.levelsData = new List<string>(new[] { "RidgeGlide_1", "SpitChain_1", "RidgeGlide_1", "" });
                config.adsFrequencyDef = new AdsFrequencyDef();
                config.adsFrequencyDef.Interstitial = 45;
                config.adsFrequencyDef.NumOfRetry = -1;
                return config;
            }
            case "events": return new List<Nubrisk.SDK.TrackingEvent>(SampleEvents());
            case "events-empty": return new List<Nubrisk.SDK.TrackingEvent>(new Nubrisk.SDK.TrackingEvent[0]);
            case "events-padded": {
                // Built by Add: five events in a capacity of 8, the unused slots written as a run of nulls,
                // _version counting the adds.
                var list = new List<Nubrisk.SDK.TrackingEvent>();
                foreach (var e in SampleEvents()) list.Add(e);
                list.Add(SampleEvents()[0]);
                list.Add(SampleEvents()[1]);
                return list;
            }
            case "recognizer": {
                var data = new RecognizerData();
                data.Content = "0|1.5,2;3,-4.25\n1|0,0;0,10;1e-05,20\n1|\n";
                return data;
            }
        }
        throw new ArgumentException("unknown kind " + kind);
    }

    static string Text(string s) { return s == null ? "<null>" : s; }

    static string Print(object graph) {
        var b = new StringBuilder();
        var config = graph as Nubrisk.GameConfig;
        if (config != null) {
            b.Append("cfgId=").Append(Text(config.cfgId)).Append('\n');
            b.Append("pushNotificationMinLevel=").Append(config.pushNotificationMinLevel).Append('\n');
            b.Append("debugCode=").Append(Text(config.debugCode)).Append('\n');
            if (config.levelsData == null) {
                b.Append("levelsData=<null>\n");
            } else {
                b.Append("levelsData.Count=").Append(config.levelsData.Count).Append('\n');
                for (int i = 0; i < config.levelsData.Count; ++i) b.Append("levelsData[").Append(i).Append("]=").Append(Text(config.levelsData[i])).Append('\n');
            }
            var ads = config.adsFrequencyDef;
            if (ads == null) {
                b.Append("adsFrequencyDef=<null>\n");
            } else {
                b.Append("adsFrequencyDef=").Append(ads.Interstitial).Append(',').Append(ads.RetryTime).Append(',')
                    .Append(ads.WaitingTime).Append(',').Append(ads.NumOfRetry).Append('\n');
            }
            return b.ToString();
        }
        var events = graph as List<Nubrisk.SDK.TrackingEvent>;
        if (events != null) {
            b.Append("Count=").Append(events.Count).Append('\n');
            foreach (var e in events) {
                b.Append(Text(e.eventName)).Append('|').Append(Text(e.value)).Append('|').Append(e.timeInMs).Append('|')
                    .Append(Text(e.id)).Append('|').Append(Text(e.cfgId)).Append('|').Append(Text(e.appVersion)).Append('\n');
            }
            return b.ToString();
        }
        var recognizer = graph as RecognizerData;
        if (recognizer != null) return "Content=" + Text(recognizer.Content);
        throw new ArgumentException("unexpected root " + graph.GetType().FullName);
    }

    public static int Main(string[] args) {
        try {
            var formatter = new BinaryFormatter();
            if (args.Length == 3 && args[0] == "write") {
                using (var file = File.Create(args[2])) formatter.Serialize(file, Sample(args[1]));
                return 0;
            }
            if (args.Length == 4 && args[0] == "read") {
                formatter.Binder = new RecordBinder();
                object graph;
                using (var file = File.OpenRead(args[2])) graph = formatter.Deserialize(file);
                File.WriteAllText(args[3], Print(graph), new UTF8Encoding(false));
                return 0;
            }
            Console.Error.WriteLine("usage: write KIND OUT | read KIND IN OUT");
            return 2;
        } catch (Exception e) {
            Console.Error.WriteLine(e.ToString());
            return 1;
        }
    }
}
