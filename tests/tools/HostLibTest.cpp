// The offline host's own parts: the demo phrase, MIDI file reading, WAV writing
// and the memory stream the state travels in.
#include <gtest/gtest.h>

#include <sndfile.h>

#include <cstdio>
#include <filesystem>
#include <fstream>
#include <map>

#include "tools/hostlib/DemoPhrase.h"
#include "tools/hostlib/HostObjects.h"
#include "tools/hostlib/MidiFileReader.h"
#include "tools/hostlib/WavWriter.h"

namespace zarn::host {
namespace {

// Test files go in the system temp directory under a fixed prefixed name, so a rerun overwrites
// any file an earlier run left behind.
std::string tempPath(const std::string& name)
{
    return (std::filesystem::temp_directory_path() / ("zarn-hostlib-" + name)).string();
}

// Walks the phrase checking that frames never go backwards, that each key alternates strictly
// between struck and released, and that the sustain pedal (controller 64) goes down once and ends
// up.
TEST(DemoPhraseTest, NotesPairUpAndThePedalIsLiftedAtTheEnd)
{
    const MidiSchedule phrase = demoPhrase(44100.0, 120.0);
    ASSERT_FALSE(phrase.empty());
    std::map<int, int> sounding;
    int pedalDowns = 0;
    bool pedal = false;
    int64_t last = 0;
    for (const TimedMidi& m : phrase)
    {
        ASSERT_GE(m.frame, last) << "out of order";
        last = m.frame;
        // A note-on with velocity 0 matches neither branch, so it is neither a strike nor a
        // release here.
        if (m.kind() == 0x90 && m.data2 > 0)
        {
            // The post-increment makes the check see the count before this strike. Any value other
            // than 0 means the key was already sounding.
            ASSERT_EQ(sounding[m.data1]++, 0) << "key " << int(m.data1) << " struck twice";
        }
        else if (m.kind() == 0x80)
        {
            ASSERT_EQ(sounding[m.data1]--, 1) << "key " << int(m.data1) << " released while up";
        }
        else if (m.kind() == 0xB0 && m.data1 == 64)
        {
            // Values of 64 and up count as pedal down. Each down message adds one, so a repeated
            // down message would also fail the count of 1.
            pedal = m.data2 >= 64;
            pedalDowns += pedal;
        }
    }
    for (auto [key, count] : sounding)
        EXPECT_EQ(count, 0) << "key " << key << " left on";
    EXPECT_EQ(pedalDowns, 1);
    EXPECT_FALSE(pedal);
}

TEST(DemoPhraseTest, FollowsTheTempo)
{
    const int64_t at120 = scheduleLength(demoPhrase(44100.0, 120.0));
    const int64_t at60 = scheduleLength(demoPhrase(44100.0, 60.0));
    // At 120 BPM the phrase runs about 6 s, which is 264600 frames at 44100 Hz, give or take 2
    // frames.
    EXPECT_NEAR(double(at120), 6.0 * 44100.0, 2.0);
    EXPECT_NEAR(double(at60), 2.0 * double(at120), 2.0);
}

// A format-0 file, 96 ticks per quarter at 120 BPM: one tick is 1/192 s.
std::vector<uint8_t> smallMidiFile()
{
    const std::vector<uint8_t> track = {
        0x00, 0xFF, 0x51, 0x03, 0x07, 0xA1, 0x20, // tempo 500000 us per quarter
        0x00, 0x91, 60,   100,                    // note on, channel 2
        0x00, 0xFF, 0x01, 0x02, 'h',  'i',        // text meta event
        0x60, 0x81, 60,   0,                      // 96 ticks later: note off
        0x00, 0xF0, 0x03, 0x7E, 0x01, 0xF7,       // SysEx, dropped
        0x60, 0xB1, 64,   127,                    // pedal down
        0x00, 0xE1, 0x00, 0x40,                   // pitch bend centre
        0x00, 0xD1, 0x55,                         // channel pressure, one data byte
        0x00, 0xFF, 0x2F, 0x00,                   // end of track
    };
    // The header chunk has length 6, format 0, one track and 96 ticks per quarter, followed by the
    // track chunk's tag.
    std::vector<uint8_t> file = {'M', 'T', 'h', 'd', 0, 0, 0, 6, 0, 0, 0, 1, 0, 96, 'M', 'T', 'r', 'k'};
    const uint32_t n = static_cast<uint32_t>(track.size());
    // The track length is written as four bytes, most significant first.
    for (int shift : {24, 16, 8, 0})
        file.push_back(static_cast<uint8_t>(n >> shift));
    file.insert(file.end(), track.begin(), track.end());
    return file;
}

// At 48000 Hz one tick is 48000/192 = 250 frames, so 96 ticks land at frame 24000 and 192 ticks at
// frame 48000. Tempo, text, SysEx and end-of-track events are dropped. Channel pressure has a
// single data byte, so its data2 reads 0.
TEST(MidiFileReaderTest, ReadsChannelMessagesAtTheirFrames)
{
    const std::string path = tempPath("small.mid");
    {
        const std::vector<uint8_t> bytes = smallMidiFile();
        std::ofstream(path, std::ios::binary)
            .write(reinterpret_cast<const char*>(bytes.data()), static_cast<std::streamsize>(bytes.size()));
    }
    const auto schedule = readMidiFile(path, 48000.0);
    // The file is removed before the assertions, so it is cleaned up even when one of them fails.
    std::remove(path.c_str());
    ASSERT_TRUE(schedule);

    struct Expected
    {
        int64_t frame;
        uint8_t status, data1, data2;
    };
    const std::vector<Expected> expected = {{0, 0x91, 60, 100},
                                            {24000, 0x81, 60, 0},
                                            {48000, 0xB1, 64, 127},
                                            {48000, 0xE1, 0, 64},
                                            {48000, 0xD1, 0x55, 0}};
    ASSERT_EQ(schedule->size(), expected.size());
    for (size_t i = 0; i < expected.size(); ++i)
    {
        const TimedMidi& m = (*schedule)[i];
        EXPECT_EQ(m.frame, expected[i].frame) << i;
        EXPECT_EQ(m.status, expected[i].status) << i;
        EXPECT_EQ(m.data1, expected[i].data1) << i;
        EXPECT_EQ(m.data2, expected[i].data2) << i;
    }
}

// Both a missing file and a file without a MIDI header give an empty result rather than a
// schedule.
TEST(MidiFileReaderTest, UnreadableFilesGiveNothing)
{
    EXPECT_FALSE(readMidiFile(tempPath("does-not-exist.mid"), 44100.0));
    const std::string path = tempPath("garbage.mid");
    std::ofstream(path) << "not a MIDI file";
    EXPECT_FALSE(readMidiFile(path, 44100.0));
    std::remove(path.c_str());
}

// Returns every frame, with channels interleaved, as floats. Info is reset before the open, and
// the result is empty when the file cannot be opened.
std::vector<float> readWav(const std::string& path, SF_INFO& info)
{
    info = SF_INFO{};
    SNDFILE* file = sf_open(path.c_str(), SFM_READ, &info);
    if (!file)
        return {};
    std::vector<float> samples(static_cast<size_t>(info.frames * info.channels));
    sf_readf_float(file, samples.data(), info.frames);
    sf_close(file);
    return samples;
}

// The writer produces two channels, so these six samples are three frames. Float output reads back
// exactly, while 16-bit PCM holds 2.0 and -3.0 at full scale.
TEST(WavWriterTest, FloatKeepsSamplesAndPcmClipsAtFullScale)
{
    const std::vector<float> audio = {0.0f, 0.5f, -0.25f, 1.0f, 2.0f, -3.0f};
    const std::string path = tempPath("out.wav");
    std::string error;

    ASSERT_TRUE(writeWav(path, audio, 48000, WavFormat::kFloat32, error)) << error;
    SF_INFO info;
    EXPECT_EQ(readWav(path, info), audio);
    EXPECT_EQ(info.samplerate, 48000);
    EXPECT_EQ(info.channels, 2);
    EXPECT_EQ(info.format, SF_FORMAT_WAV | SF_FORMAT_FLOAT);

    ASSERT_TRUE(writeWav(path, audio, 44100, WavFormat::kPcm16, error)) << error;
    const std::vector<float> pcm = readWav(path, info);
    std::remove(path.c_str());
    EXPECT_EQ(info.format, SF_FORMAT_WAV | SF_FORMAT_PCM_16);
    ASSERT_EQ(pcm.size(), audio.size());
    EXPECT_NEAR(pcm[1], 0.5f, 1e-4f);
    EXPECT_NEAR(pcm[2], -0.25f, 1e-4f);
    EXPECT_GT(pcm[4], 0.99f); // clipped, not wrapped round to negative
    EXPECT_LE(pcm[5], -0.99f);
}

TEST(WavWriterTest, UnwritablePathReportsAnError)
{
    std::string error;
    EXPECT_FALSE(writeWav("/nonexistent-dir/x.wav", {0.0f, 0.0f}, 44100, WavFormat::kFloat32, error));
    // A failed write also leaves a message in the error string.
    EXPECT_FALSE(error.empty());
}

// After four bytes are written and the stream is moved to position 1, a read of 8 returns the 3
// bytes that remain (2, 3, 4). A read at the end still succeeds but returns 0 bytes, and a seek to
// before the start fails.
TEST(MemoryStreamTest, ShortReadsReportWhatWasRead)
{
    MemoryStream stream;
    uint8_t bytes[4] = {1, 2, 3, 4};
    int32 n = 0;
    ASSERT_EQ(stream.write(bytes, 4, &n), kResultOk);
    EXPECT_EQ(n, 4);
    int64 pos = -1;
    ASSERT_EQ(stream.seek(1, IBStream::kIBSeekSet, &pos), kResultOk);
    EXPECT_EQ(pos, 1);
    uint8_t in[8] = {};
    ASSERT_EQ(stream.read(in, 8, &n), kResultOk);
    EXPECT_EQ(n, 3);
    EXPECT_EQ(in[0], 2);
    EXPECT_EQ(in[2], 4);
    ASSERT_EQ(stream.read(in, 8, &n), kResultOk);
    EXPECT_EQ(n, 0);
    EXPECT_NE(stream.seek(-10, IBStream::kIBSeekCur, nullptr), kResultOk);
}

} // namespace
} // namespace zarn::host
