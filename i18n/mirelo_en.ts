<?xml version="1.0" encoding="utf-8"?>
<!DOCTYPE TS>
<TS version="2.1" language="en" sourcelanguage="ja">
<context>
    <name>ExamplePattern</name>
    <message>
        <source>追いかけ</source>
        <translation>Chase</translation>
    </message>
    <message>
        <source>4つのLEDが1つずつ順番に点灯して回ります。</source>
        <translation>The four LEDs light one after another, round and round.</translation>
    </message>
    <message>
        <source>往復</source>
        <translation>Back and forth</translation>
    </message>
    <message>
        <source>光がLED1からLED4へ進み、また戻ってきます。</source>
        <translation>The light runs from LED1 to LED4 and comes back again.</translation>
    </message>
    <message>
        <source>呼吸</source>
        <translation>Breathing</translation>
    </message>
    <message>
        <source>4つのLEDがそろって、ゆっくり明るくなっては暗くなります。</source>
        <translation>All four LEDs slowly brighten and dim together.</translation>
    </message>
    <message>
        <source>ウェーブ</source>
        <translation>Wave</translation>
    </message>
    <message>
        <source>LEDが1つ前のLEDより少し遅れて明るくなり、波のように流れます。</source>
        <translation>Each LED brightens a little after the one before it, so the light flows like a wave.</translation>
    </message>
    <message>
        <source>交互点滅</source>
        <translation>Alternate blinking</translation>
    </message>
    <message>
        <source>LED1・LED3 と LED2・LED4 が交互に点滅します。</source>
        <translation>LED1 and LED3 take turns blinking with LED2 and LED4.</translation>
    </message>
    <message>
        <source>鼓動</source>
        <translation>Heartbeat</translation>
    </message>
    <message>
        <source>すべてのLEDが、心臓のようにトクン、トクンと2回光っては休みます。</source>
        <translation>All LEDs beat twice like a heart, then rest.</translation>
    </message>
    <message>
        <source>日の出</source>
        <translation>Sunrise</translation>
    </message>
    <message>
        <source>LEDが1つずつゆっくり明るくなって昼になり、やがて1つずつ暗くなります。</source>
        <translation>The LEDs slowly brighten one by one into day, then dim again one by one.</translation>
    </message>
    <message>
        <source>きらめき</source>
        <translation>Twinkle</translation>
    </message>
    <message>
        <source>LEDがばらばらの間隔で、ちらちらと光ります。</source>
        <translation>The LEDs twinkle at random intervals.</translation>
    </message>
</context>
<context>
    <name>KitBatchTexts</name>
    <message>
        <source>待機</source>
        <translation>Waiting</translation>
    </message>
    <message>
        <source>書込み中 %1%</source>
        <translation>Writing %1%</translation>
    </message>
    <message>
        <source>照合中</source>
        <translation>Verifying</translation>
    </message>
    <message>
        <source>完了</source>
        <translation>Done</translation>
    </message>
    <message>
        <source>失敗：%1</source>
        <translation>Failed: %1</translation>
    </message>
    <message>
        <source>外されました</source>
        <translation>unplugged</translation>
    </message>
    <message>
        <source>ポートを開けません</source>
        <translation>cannot open the port</translation>
    </message>
    <message>
        <source>応答がありません（%1 バイト目）</source>
        <translation>no answer (byte %1)</translation>
    </message>
    <message>
        <source>応答が違います（%1 バイト目）</source>
        <translation>wrong answer (byte %1)</translation>
    </message>
    <message>
        <source>中止しました</source>
        <translation>cancelled</translation>
    </message>
    <message>
        <source>通信エラー</source>
        <translation>line error</translation>
    </message>
    <message>
        <source>照合の読出しに失敗しました</source>
        <translation>the read-back failed</translation>
    </message>
    <message>
        <source>照合で違いがありました</source>
        <translation>verification found a difference</translation>
    </message>
    <message>
        <source>%1: %2</source>
        <translation>%1: %2</translation>
    </message>
    <message>
        <source>%1: ステップ %2 の LED%3 が書き込んだ内容と違います（違うバイトは全部で %4 個）</source>
        <translation>%1: LED%3 of step %2 differs from what was written (%4 bytes differ in all)</translation>
    </message>
    <message>
        <source>時刻</source>
        <translation>Time</translation>
    </message>
    <message>
        <source>機器</source>
        <translation>Device</translation>
    </message>
    <message>
        <source>COM</source>
        <translation>COM</translation>
    </message>
    <message>
        <source>ファームウェア</source>
        <translation>Firmware</translation>
    </message>
    <message>
        <source>結果</source>
        <translation>Result</translation>
    </message>
    <message>
        <source>理由</source>
        <translation>Reason</translation>
    </message>
    <message>
        <source>秒</source>
        <translation>Seconds</translation>
    </message>
    <message>
        <source>失敗</source>
        <translation>Failed</translation>
    </message>
</context>
<context>
    <name>PatternGenerator</name>
    <message>
        <source>時間</source>
        <translation>Time</translation>
    </message>
    <message>
        <source>順番に点灯</source>
        <translation>Chase</translation>
    </message>
    <message>
        <source>選んだLEDを1ステップに1つずつ順番に点灯し、ほかは消灯します。</source>
        <translation>Lights the chosen LEDs in turn, one per step; the others stay off.</translation>
    </message>
    <message>
        <source>向き</source>
        <translation>Direction</translation>
    </message>
    <message>
        <source>一方向</source>
        <translation>One way</translation>
    </message>
    <message>
        <source>往復</source>
        <translation>Back and forth</translation>
    </message>
    <message>
        <source>呼吸</source>
        <translation>Breathing</translation>
    </message>
    <message>
        <source>選んだLEDがゆっくり明るくなって暗くなるのを繰り返します（モード4）。</source>
        <translation>The chosen LEDs slowly brighten and dim, over and over (mode 4).</translation>
    </message>
    <message>
        <source>LEDごとのずれ</source>
        <translation>Delay per LED</translation>
    </message>
    <message>
        <source>なし（そろって）</source>
        <translation>None (together)</translation>
    </message>
    <message>
        <source>交互点滅</source>
        <translation>Alternate blinking</translation>
    </message>
    <message>
        <source>選んだLEDを2組に分け、1ステップごとに点灯と消灯を入れ替えます。</source>
        <translation>Splits the chosen LEDs into two groups that swap on and off at every step.</translation>
    </message>
    <message>
        <source>組分け</source>
        <translation>Groups</translation>
    </message>
    <message>
        <source>1つおき</source>
        <translation>Every other LED</translation>
    </message>
    <message>
        <source>前半と後半</source>
        <translation>First half and second half</translation>
    </message>
    <message>
        <source>ランダム</source>
        <translation>Random</translation>
    </message>
    <message>
        <source>選んだモードと時間の範囲から、セルごとにでたらめに選びます。同じ種からは同じパターンになります。</source>
        <translation>Picks each cell at random from the chosen modes and time range. The same seed gives the same pattern.</translation>
    </message>
    <message>
        <source>モード</source>
        <translation>Modes</translation>
    </message>
    <message>
        <source>種</source>
        <translation>Seed</translation>
    </message>
    <message>
        <source>時間（最短）</source>
        <translation>Shortest time</translation>
    </message>
    <message>
        <source>時間（最長）</source>
        <translation>Longest time</translation>
    </message>
</context>
<context>
    <name>TimelinePainter</name>
    <message>
        <source>秒</source>
        <translation>s</translation>
    </message>
    <message>
        <source>LED%1</source>
        <translation>LED%1</translation>
    </message>
</context>
<context>
    <name>mirelo::AboutBox</name>
    <message>
        <source>プログラムのアイコン</source>
        <translation>Program icon</translation>
    </message>
    <message>
        <source>サポートホームページへジャンプ</source>
        <translation>Go to the Support Page</translation>
    </message>
    <message>
        <source>OK</source>
        <translation>OK</translation>
    </message>
    <message>
        <source>%1のﾊﾞｰｼﾞｮﾝ情報</source>
        <translation>About %1</translation>
    </message>
    <message>
        <source>ﾊﾞｰｼﾞｮﾝ %1</source>
        <translation>Version %1</translation>
    </message>
    <message>
        <source>Version %1</source>
        <translation>Version %1</translation>
    </message>
</context>
<context>
    <name>mirelo::CommandTexts</name>
    <message>
        <source>バッファーをクリアしました。</source>
        <translation>Buffer cleared.</translation>
    </message>
</context>
<context>
    <name>mirelo::DeviceCommands</name>
    <message>
        <source>モード %1、時間 %2</source>
        <translation>mode %1, time %2</translation>
    </message>
    <message>
        <source>通信ポートが未設定</source>
        <translation>No port chosen</translation>
    </message>
    <message>
        <source>通信ポートを設定して下さい。</source>
        <translation>Please choose the communication port.</translation>
    </message>
    <message>
        <source>照合のための読出しに失敗しました。</source>
        <translation>Could not read the kit back to verify the write.</translation>
    </message>
    <message>
        <source>照合: ステップ %1 の LED%2 が書き込んだ内容と違います。
書き込んだ値: %3
キットの値: %4
違うバイトは全部で %5 個です。</source>
        <translation>Verify failed: LED%2 in step %1 is not what was written.
Written: %3
In the kit: %4
Bytes that differ: %5 in all.</translation>
    </message>
    <message>
        <source>読出し完了</source>
        <translation>Read complete</translation>
    </message>
    <message>
        <source>読出し失敗</source>
        <translation>Read failed</translation>
    </message>
    <message>
        <source>書込み完了</source>
        <translation>Write complete</translation>
    </message>
    <message>
        <source>書込み失敗</source>
        <translation>Write failed</translation>
    </message>
    <message>
        <source>データの読出が完了しました。</source>
        <translation>The pattern has been read from the kit.</translation>
    </message>
    <message>
        <source>データの読出しに失敗しました。</source>
        <translation>Could not read the pattern from the kit.</translation>
    </message>
    <message>
        <source>データの書き込みが完了しました。</source>
        <translation>The pattern has been written to the kit.</translation>
    </message>
    <message>
        <source>データの書込みに失敗しました。</source>
        <translation>Could not write the pattern to the kit.</translation>
    </message>
</context>
<context>
    <name>mirelo::DeviceMessages</name>
    <message>
        <source>ﾌｧｰﾑｳｴｱ:%1</source>
        <translation>Firmware: %1</translation>
    </message>
    <message>
        <source>ﾊﾞｰｼﾞｮﾝ読出し失敗</source>
        <translation>Version read failed</translation>
    </message>
    <message>
        <source>ﾃﾞｰﾀ読出し失敗(ﾀｰﾐﾈｰｼｮﾝなし)</source>
        <translation>Read failed (no terminator)</translation>
    </message>
    <message>
        <source>ﾃﾞｰﾀ読出し失敗</source>
        <translation>Read failed</translation>
    </message>
    <message>
        <source>ﾃﾞｰﾀ書込み失敗(ﾀｰﾐﾈｰｼｮﾝなし)</source>
        <translation>Write failed (no terminator)</translation>
    </message>
    <message>
        <source>ﾃﾞｰﾀ書込み失敗</source>
        <translation>Write failed</translation>
    </message>
    <message>
        <source>%1 秒以内に応答がありませんでした</source>
        <translation>no reply within %1 s</translation>
    </message>
    <message>
        <source>「@」ではありませんでした</source>
        <translation>it was not &quot;@&quot;</translation>
    </message>
    <message>
        <source>応答が「w」ではありませんでした</source>
        <translation>the reply was not &quot;w&quot;</translation>
    </message>
    <message>
        <source>通信エラー: %1</source>
        <translation>line error: %1</translation>
    </message>
    <message>
        <source>中止されました</source>
        <translation>cancelled</translation>
    </message>
    <message>
        <source>データの書込みに失敗しました。<byte value="xd"/>ステップ %1 の LED%2 で止まりました（%3）。<byte value="xd"/>キットのパターンは途中まで書き換わっています。もう一度書き込むか、読み出して確かめてください。</source>
        <translation>Could not write the pattern to the kit.<byte value="xd"/>It stopped at LED%2 of step %1 (%3).<byte value="xd"/>The kit&apos;s pattern is now only partly rewritten. Write it again, or read it back to check.</translation>
    </message>
    <message>
        <source>データの読出しに失敗しました。<byte value="xd"/>終わりの印で止まりました（%1）。</source>
        <translation>Could not read the pattern from the kit.<byte value="xd"/>It stopped at the end mark (%1).</translation>
    </message>
    <message>
        <source>データの読出しに失敗しました。<byte value="xd"/>ステップ %1 の LED%2 で止まりました（%3）。</source>
        <translation>Could not read the pattern from the kit.<byte value="xd"/>It stopped at LED%2 of step %1 (%3).</translation>
    </message>
</context>
<context>
    <name>mirelo::EditorCommands</name>
    <message>
        <source>クリップボードのテキストが長すぎるため貼り付けできません（%1 文字まで）。</source>
        <translation>Cannot paste: the text on the clipboard is too long (at most %1 characters).</translation>
    </message>
    <message>
        <source>クリップボードに貼り付けられるテキストがありません。</source>
        <translation>The clipboard holds no text to paste.</translation>
    </message>
    <message>
        <source>貼り付けできません：ステップ %1 の LED%2 のモードに「%3」は入りません（0～7 の整数）。</source>
        <translation>Cannot paste: &quot;%3&quot; does not fit the mode of LED%2 in step %1 (a whole number from 0 to 7).</translation>
    </message>
    <message>
        <source>貼り付けできません：ステップ %1 の LED%2 の時間に「%3」は入りません（1～32 の整数）。</source>
        <translation>Cannot paste: &quot;%3&quot; does not fit the time of LED%2 in step %1 (a whole number from 1 to 32).</translation>
    </message>
    <message>
        <source>貼り付けできません：選択範囲にコピーしたセルと同じ種類（モードまたは時間）のセルがありません。</source>
        <translation>Cannot paste: the selection has no cells of the kind that was copied (mode or time).</translation>
    </message>
    <message numerus="yes">
        <source>%n 個のセルを切り取りました。</source>
        <translation>
            <numerusform>Cut %n cell.</numerusform>
            <numerusform>Cut %n cells.</numerusform>
        </translation>
    </message>
    <message numerus="yes">
        <source>%n 個のセルをコピーしました。</source>
        <translation>
            <numerusform>Copied %n cell.</numerusform>
            <numerusform>Copied %n cells.</numerusform>
        </translation>
    </message>
    <message numerus="yes">
        <source>%n 個のセルを貼り付けました。範囲外の %1 個は除きました。</source>
        <translation>
            <numerusform>Pasted %n cell; %1 beyond the table left out.</numerusform>
            <numerusform>Pasted %n cells; %1 beyond the table left out.</numerusform>
        </translation>
    </message>
    <message numerus="yes">
        <source>%n 個のセルを貼り付けました。</source>
        <translation>
            <numerusform>Pasted %n cell.</numerusform>
            <numerusform>Pasted %n cells.</numerusform>
        </translation>
    </message>
    <message numerus="yes">
        <source>%n 個のセルをクリアしました。</source>
        <translation>
            <numerusform>Cleared %n cell.</numerusform>
            <numerusform>Cleared %n cells.</numerusform>
        </translation>
    </message>
    <message numerus="yes">
        <source>%n ステップを挿入しました。ステップ 64 より後ろに押し出された %1 ステップのデータは消えました。</source>
        <translation>
            <numerusform>Inserted %n step; %1 pushed past step 64 and lost.</numerusform>
            <numerusform>Inserted %n steps; %1 pushed past step 64 and lost.</numerusform>
        </translation>
    </message>
    <message numerus="yes">
        <source>%n ステップを挿入しました。</source>
        <translation>
            <numerusform>Inserted %n step.</numerusform>
            <numerusform>Inserted %n steps.</numerusform>
        </translation>
    </message>
    <message numerus="yes">
        <source>%n ステップを削除しました。</source>
        <translation>
            <numerusform>Removed %n step.</numerusform>
            <numerusform>Removed %n steps.</numerusform>
        </translation>
    </message>
    <message>
        <source>設定範囲は、1≦n≦31です。</source>
        <translation>Times range from 1 to 31.</translation>
    </message>
    <message>
        <source>貼り付け失敗</source>
        <translation>Paste Failed</translation>
    </message>
</context>
<context>
    <name>mirelo::FileCommands</name>
    <message>
        <source>サンプルを開けませんでした</source>
        <translation>Could not open the example</translation>
    </message>
    <message>
        <source>サンプル「%1」を開けませんでした。
%2
パターンは変わっていません。</source>
        <translation>Could not open the example &quot;%1&quot;.
%2
The pattern has not changed.</translation>
    </message>
    <message>
        <source>サンプルのフォルダーが見つかりません（%1）。</source>
        <translation>The examples folder is missing (%1).</translation>
    </message>
    <message>
        <source>ファイル %1 がありません。</source>
        <translation>The file %1 is missing.</translation>
    </message>
    <message>
        <source>ファイル %1 はサンプルのパターンではありません。</source>
        <translation>The file %1 is not an example pattern.</translation>
    </message>
    <message>
        <source>ファイル %1 を読み込めません。</source>
        <translation>Cannot read the file %1.</translation>
    </message>
    <message>
        <source>サンプル「%1」</source>
        <translation>Example &quot;%1&quot;</translation>
    </message>
    <message>
        <source>ファイルを保存しました．</source>
        <translation>File saved.</translation>
    </message>
    <message>
        <source>eep File (*.eep)</source>
        <translation>EEP Files (*.eep)</translation>
    </message>
    <message>
        <source>All Files (*)</source>
        <translation>All Files (*)</translation>
    </message>
    <message>
        <source>開く</source>
        <translation>Open</translation>
    </message>
    <message>
        <source>EEP file Not found</source>
        <translation>EEP file not found</translation>
    </message>
    <message>
        <source>EEP  ファイルのオープンエラー</source>
        <translation>EEP file open error</translation>
    </message>
    <message>
        <source>名前を付けて保存</source>
        <translation>Save As</translation>
    </message>
    <message>
        <source>ファイルが存在します。上書きしますか？</source>
        <translation>The file already exists. Replace it?</translation>
    </message>
    <message>
        <source>ファイルがオープンされていません．</source>
        <translation>No file is open.</translation>
    </message>
    <message>
        <source>ファイルがオープンされていません</source>
        <translation>No File Open</translation>
    </message>
    <message>
        <source>ﾌｧｲﾙ読込み失敗</source>
        <translation>File Read Failed</translation>
    </message>
    <message>
        <source>、</source>
        <translation>, </translation>
    </message>
    <message>
        <source>
（%1）</source>
        <translation>
(%1)</translation>
    </message>
    <message>
        <source>EEP  ファイルの読込みエラー</source>
        <translation>EEP file read error</translation>
    </message>
    <message>
        <source>ファイル「%1」は読み込みませんでした。
%2</source>
        <translation>The file &quot;%1&quot; was not read.
%2</translation>
    </message>
    <message>
        <source>ファイル「%1」を最後まで読み込めませんでした。
%2</source>
        <translation>Could not read the file &quot;%1&quot; to its end.
%2</translation>
    </message>
    <message>
        <source>
ファイルからは何も読み込んでいません。</source>
        <translation>
Nothing has been read from the file.</translation>
    </message>
    <message>
        <source>
読み込めた所までを表示しています。</source>
        <translation>
The table shows what could be read.</translation>
    </message>
    <message>
        <source>ﾌｧｲﾙ保存失敗</source>
        <translation>File Save Failed</translation>
    </message>
    <message>
        <source>ファイル「%1」はパターンとして読み込めませんでした。
%2 行目が「:」で始まるレコードの行ではありません。
読み込めた所までを表示しています。</source>
        <translation>The file &quot;%1&quot; could not be read as a pattern.
Line %2 is not a record (a line beginning with &quot;:&quot;).
The table shows what could be read.</translation>
    </message>
    <message>
        <source>「%1」はパターンとして読み込めなかったファイルです。置き換えますか？</source>
        <translation>&quot;%1&quot; is a file that could not be read as a pattern. Replace it?</translation>
    </message>
    <message>
        <source>ファイル「%1」はパターンとして読み込めませんでした。
%2 行目: %3</source>
        <translation>The file &quot;%1&quot; could not be read as a pattern.
Line %2: %3</translation>
    </message>
    <message>
        <source>bin File (*.bin)</source>
        <translation>Binary Files (*.bin)</translation>
    </message>
    <message>
        <source>csv File (*.csv)</source>
        <translation>CSV Files (*.csv)</translation>
    </message>
    <message>
        <source>%1  ファイルの読込みエラー</source>
        <translation>%1 file read error</translation>
    </message>
    <message>
        <source>ファイル「%1」はパターンとして読み込めませんでした。
%2
ファイルからは何も読み込んでいません。</source>
        <translation>The file &quot;%1&quot; could not be read as a pattern.
%2
Nothing was read from the file.</translation>
    </message>
    <message>
        <source>「%1」が見つかりません。一覧から外します。</source>
        <translation>&quot;%1&quot; cannot be found. It is removed from the list.</translation>
    </message>
    <message>
        <source>ﾌｧｲﾙ読込み警告</source>
        <translation>File Read Warning</translation>
    </message>
    <message>
        <source>ファイル「%1」を読み込みましたが、壊れている所があります。
%2
読み込めた内容を表示しています。</source>
        <translation>The file &quot;%1&quot; was read, but parts of it are damaged.
%2
The table shows what was read.</translation>
    </message>
    <message>
        <source>「%1」は読み込んだときに壊れている所があったファイルです。置き換えますか？</source>
        <translation>&quot;%1&quot; is a file that was damaged when it was read. Replace it?</translation>
    </message>
</context>
<context>
    <name>mirelo::FileMessages</name>
    <message>
        <source>フォルダー</source>
        <translation>a folder</translation>
    </message>
    <message>
        <source>名前付きパイプ</source>
        <translation>a named pipe</translation>
    </message>
    <message>
        <source>ソケット</source>
        <translation>a socket</translation>
    </message>
    <message>
        <source>デバイス</source>
        <translation>a device</translation>
    </message>
    <message>
        <source>特別なファイル</source>
        <translation>a special file</translation>
    </message>
    <message>
        <source>読み込める大きさ（%1 バイトまで）を超えています。</source>
        <translation>It is larger than a pattern file can be (at most %1 bytes).</translation>
    </message>
    <message>
        <source>大きさが %1 バイトあり、%2</source>
        <translation>It is %1 bytes long. %2</translation>
    </message>
    <message>
        <source>保存するファイルの名前がありません。</source>
        <translation>There is no name to save the file under.</translation>
    </message>
    <message>
        <source>同じ名前のフォルダーがあります。</source>
        <translation>There is a folder of that name.</translation>
    </message>
    <message>
        <source>同じ名前の、ファイルではないもの（デバイスなど）があります。</source>
        <translation>There is something of that name that is not a file (a device, for example).</translation>
    </message>
    <message>
        <source>保存先のフォルダーが見つかりません。</source>
        <translation>The folder to save in does not exist.</translation>
    </message>
    <message>
        <source>ファイルが書き込み禁止になっています。</source>
        <translation>The file is read-only.</translation>
    </message>
    <message>
        <source>保存先のフォルダーに書き込めません。</source>
        <translation>The folder to save in is not writable.</translation>
    </message>
    <message>
        <source>ディスクの空き容量が足りません。</source>
        <translation>The disk is full.</translation>
    </message>
    <message>
        <source>ファイルに書き込めません。</source>
        <translation>Cannot write the file.</translation>
    </message>
    <message>
        <source>書き込んだ内容で元のファイルを置き換えられません。</source>
        <translation>Could not replace the old file with the new one.</translation>
    </message>
    <message>
        <source>ファイルを作成できません。</source>
        <translation>Cannot create the file.</translation>
    </message>
    <message>
        <source>フォルダーで、ファイルではありません。</source>
        <translation>It is a folder, not a file.</translation>
    </message>
    <message>
        <source>%1で、普通のファイルではありません。</source>
        <translation>It is %1, not an ordinary file.</translation>
    </message>
    <message>
        <source>同じ名前の%1があります。ファイルではないので置き換えません。</source>
        <translation>There is %1 of that name; it is not a file, so it is not replaced.</translation>
    </message>
    <message>
        <source>ファイルを開けません。</source>
        <translation>Cannot open the file.</translation>
    </message>
    <message>
        <source>ファイルを読み込めません。</source>
        <translation>Cannot read the file.</translation>
    </message>
    <message>
        <source>番地 %1 のレコードがバッファーの範囲（0000～%2）を超えています。</source>
        <translation>The record at address %1 lies beyond the buffer (0000 to %2).</translation>
    </message>
    <message>
        <source>ファイルを保存しました．</source>
        <translation>File saved.</translation>
    </message>
    <message>
        <source>保存できませんでした．</source>
        <translation>Could not save.</translation>
    </message>
    <message>
        <source>ファイル「%1」を保存できませんでした。
%2</source>
        <translation>Could not save the file &quot;%1&quot;.
%2</translation>
    </message>
    <message>
        <source>
（%1）</source>
        <translation>
(%1)</translation>
    </message>
    <message>
        <source>
元のファイルは変更されていません。</source>
        <translation>
The old file is unchanged.</translation>
    </message>
    <message>
        <source>大きさが %1 バイトです。.bin のパターンはちょうど %2 バイトです。</source>
        <translation>It is %1 bytes long; a .bin pattern is exactly %2 bytes.</translation>
    </message>
    <message>
        <source>ファイルが空で、1 行目の見出しがありません。</source>
        <translation>The file is empty: the header on line 1 is missing.</translation>
    </message>
    <message>
        <source>%1 行目が見出しの行「%2」ではありません。</source>
        <translation>Line %1 is not the header line &quot;%2&quot;.</translation>
    </message>
    <message>
        <source>%1 行目でファイルが終わっています。パターンは %2 ステップです。</source>
        <translation>The file ends after line %1; a pattern has %2 steps.</translation>
    </message>
    <message>
        <source>%1 行目に数値が %2 個より多くあります。</source>
        <translation>Line %1 has more than %2 numbers.</translation>
    </message>
    <message>
        <source>%1 行目の %2 列目に数値がありません。</source>
        <translation>Line %1, column %2 holds no number.</translation>
    </message>
    <message>
        <source>%1 行目の %2 列目が整数ではありません。</source>
        <translation>Line %1, column %2 is not a whole number.</translation>
    </message>
    <message>
        <source>%1 行目の %2 列目のモードが 0～7 の範囲にありません。</source>
        <translation>The mode on line %1, column %2 is not within 0 to 7.</translation>
    </message>
    <message>
        <source>%1 行目の %2 列目の時間が 1～32 の範囲にありません。</source>
        <translation>The time on line %1, column %2 is not within 1 to 32.</translation>
    </message>
    <message>
        <source>見出しと %1 ステップの後にも行があります（%2 行目）。</source>
        <translation>There are more lines after the header and the %1 steps (line %2).</translation>
    </message>
    <message>
        <source>パターンのファイルではありません。</source>
        <translation>It is not a pattern file.</translation>
    </message>
    <message>
        <source>この名前は、共有フォルダーに他のユーザーが置いたリンクです。リンクの先には保存しません。</source>
        <translation>This name is a link that another user put in a shared folder. Nothing is saved where it points.</translation>
    </message>
    <message>
        <source>%1 行目のチェックサムが合いません。</source>
        <translation>Line %1: the checksum does not match.</translation>
    </message>
    <message>
        <source>%1 行目のチェックサムが合いません（ほかに %2 行）。</source>
        <translation>Line %1: the checksum does not match (and on %2 more lines).</translation>
    </message>
    <message>
        <source>%1 行目のレコード（番地 %2）は、前のレコードが書いた番地にもう一度書いています。</source>
        <translation>Line %1: the record (address %2) writes again to addresses an earlier record wrote.</translation>
    </message>
    <message>
        <source>%1 行目のレコード（番地 %2）は、前のレコードが書いた番地にもう一度書いています（ほかに %3 行）。</source>
        <translation>Line %1: the record (address %2) writes again to addresses an earlier record wrote (and %3 more lines).</translation>
    </message>
    <message>
        <source>番地 %1 はどのレコードにも書かれていません。消去したときの値のままです。</source>
        <translation>Address %1 is written by no record; it keeps the cleared value.</translation>
    </message>
    <message>
        <source>どのレコードにも書かれていない番地が %1 個あります（最初は %2）。消去したときの値のままです。</source>
        <translation>%1 addresses are written by no record (the first is %2); they keep the cleared value.</translation>
    </message>
</context>
<context>
    <name>mirelo::GeneratorDialog</name>
    <message>
        <source>＝ %1 秒（モード4・5は %2 秒）</source>
        <translation>= %1 s (%2 s in modes 4 and 5)</translation>
    </message>
    <message>
        <source>＝ %1 秒（モード%2）</source>
        <translation>= %1 s (mode %2)</translation>
    </message>
    <message>
        <source>パターン生成</source>
        <translation>Generate Pattern</translation>
    </message>
    <message>
        <source>種類(&amp;K)</source>
        <translation>&amp;Kind</translation>
    </message>
    <message>
        <source>種類</source>
        <translation>Kind</translation>
    </message>
    <message>
        <source>設定</source>
        <translation>Settings</translation>
    </message>
    <message>
        <source>書き込む所</source>
        <translation>Write into</translation>
    </message>
    <message>
        <source>ステップ(&amp;S)</source>
        <translation>&amp;Steps</translation>
    </message>
    <message>
        <source>最初のステップ</source>
        <translation>First step</translation>
    </message>
    <message>
        <source>最後のステップ</source>
        <translation>Last step</translation>
    </message>
    <message>
        <source>～</source>
        <translation>to</translation>
    </message>
    <message>
        <source>生成結果</source>
        <translation>Result</translation>
    </message>
    <message>
        <source>OK</source>
        <translation>OK</translation>
    </message>
    <message>
        <source>キャンセル</source>
        <translation>Cancel</translation>
    </message>
    <message>
        <source> ステップ</source>
        <translation> steps</translation>
    </message>
    <message>
        <source>別の種(&amp;N)</source>
        <translation>&amp;New Seed</translation>
    </message>
    <message>
        <source>LEDを1つ以上選んでください。</source>
        <translation>Choose at least one LED.</translation>
    </message>
    <message>
        <source>モードを1つ以上選んでください。</source>
        <translation>Choose at least one mode.</translation>
    </message>
    <message>
        <source>、</source>
        <translation>, </translation>
    </message>
    <message>
        <source>LED%1 %2</source>
        <translation>LED%1 %2</translation>
    </message>
    <message>
        <source>ステップ %1～%2 の %3 を書き換えます。1周の長さは %4 です。</source>
        <translation>Rewrites %3 in steps %1 to %2. Each loop then lasts: %4.</translation>
    </message>
    <message>
        <source>LED%1</source>
        <translation>LED%1</translation>
    </message>
    <message>
        <source>暗いステップは時間 %1 ＝ %2 秒で、呼吸と同じ長さです。</source>
        <translation>The dark steps are time %1 = %2 s, as long as a breath.</translation>
    </message>
    <message>
        <source>暗いステップは時間 %1 ＝ %2 秒で、呼吸の %3 秒との差は %4 秒です（キットの時間で最も近い長さ）。</source>
        <translation>The dark steps are time %1 = %2 s, %4 s from the %3 s of a breath (the nearest the kit&apos;s times allow).</translation>
    </message>
</context>
<context>
    <name>mirelo::GridModel</name>
    <message>
        <source>No.</source>
        <extracomment>The heading of the grid&apos;s column of step numbers.</extracomment>
        <translation>No.</translation>
    </message>
    <message>
        <source>LED%1 mode</source>
        <extracomment>The heading of an LED&apos;s mode column in the grid.</extracomment>
        <translation>LED%1 mode</translation>
    </message>
    <message>
        <source>time</source>
        <extracomment>The heading of an LED&apos;s time column, right of its &quot;LED%1 mode&quot;.</extracomment>
        <translation>time</translation>
    </message>
</context>
<context>
    <name>mirelo::GridTableModel</name>
    <message>
        <source>LED%1 モード</source>
        <translation>LED%1 mode</translation>
    </message>
    <message>
        <source>LED%1 時間</source>
        <translation>LED%1 time</translation>
    </message>
</context>
<context>
    <name>mirelo::HelpViewer</name>
    <message>
        <source>Mirelo ヘルプ</source>
        <translation>Mirelo Help</translation>
    </message>
    <message>
        <source>目次(&amp;C)</source>
        <translation>&amp;Contents</translation>
    </message>
    <message>
        <source>戻る(&amp;B)</source>
        <translation>&amp;Back</translation>
    </message>
    <message>
        <source>進む(&amp;F)</source>
        <translation>&amp;Forward</translation>
    </message>
    <message>
        <source>閉じる</source>
        <translation>Close</translation>
    </message>
    <message>
        <source>ヘルプの本文</source>
        <translation>Help text</translation>
    </message>
    <message>
        <source>ヘルプファイルが見つかりません。</source>
        <translation>The help file is missing.</translation>
    </message>
    <message>
        <source>ヘルプファイルを読み込めません。</source>
        <translation>Cannot read the help file.</translation>
    </message>
    <message>
        <source>ヘルプファイルが空です。</source>
        <translation>The help file is empty.</translation>
    </message>
    <message>
        <source>%1

%2

ヘルプファイル %3 は、プログラムと同じフォルダーに置かれている必要があります。プログラムをインストールし直すと元に戻ります。</source>
        <translation>%1

%2

The help file %3 must be in the same folder as the program. Installing the program again puts it back.</translation>
    </message>
</context>
<context>
    <name>mirelo::KitBatchWindow</name>
    <message>
        <source>キット一括書込み</source>
        <translation>Write All Kits</translation>
    </message>
    <message>
        <source>パターンを取り直す(&amp;P)</source>
        <translation>Take the &amp;Pattern Again</translation>
    </message>
    <message>
        <source>グリッドの今の内容を、これから書き込むキットのパターンにします</source>
        <translation>The grid as it is now becomes the pattern for the kits written from now on</translation>
    </message>
    <message>
        <source>キット</source>
        <translation>Kits</translation>
    </message>
    <message>
        <source>機器</source>
        <translation>Device</translation>
    </message>
    <message>
        <source>COM</source>
        <translation>COM</translation>
    </message>
    <message>
        <source>ファームウェア</source>
        <translation>Firmware</translation>
    </message>
    <message>
        <source>状態</source>
        <translation>State</translation>
    </message>
    <message>
        <source>終了時刻</source>
        <translation>Ended</translation>
    </message>
    <message>
        <source>キットを探しています…</source>
        <translation>Looking for kits…</translation>
    </message>
    <message>
        <source>つないだキットに自動で書込む(&amp;A)</source>
        <translation>Write Each Kit &amp;As It Is Plugged In</translation>
    </message>
    <message>
        <source>この画面を開いている間、つないだキットを見つけしだい書き込んで照合します</source>
        <translation>While this window is open, each kit plugged in is written and verified as soon as it is found</translation>
    </message>
    <message>
        <source>書込み開始(&amp;S)</source>
        <translation>&amp;Start Writing</translation>
    </message>
    <message>
        <source>失敗したキットに再書込み(&amp;R)</source>
        <translation>&amp;Retry the Failed Kits</translation>
    </message>
    <message>
        <source>記録を保存(&amp;L)...</source>
        <translation>Save the &amp;Log...</translation>
    </message>
    <message>
        <source>閉じる</source>
        <translation>Close</translation>
    </message>
    <message>
        <source>書き込むパターン：グリッドの内容（%1 に取得）</source>
        <translation>Pattern to write: the grid, taken at %1</translation>
    </message>
    <message>
        <source>書き込むパターン：グリッドの内容、%1（%2 に取得）</source>
        <translation>Pattern to write: the grid, %1, taken at %2</translation>
    </message>
    <message>
        <source>%1（エディタの接続）</source>
        <translation>%1 (the editor&apos;s connection)</translation>
    </message>
    <message>
        <source>%1（外されています）</source>
        <translation>%1 (unplugged)</translation>
    </message>
    <message>
        <source>%1 完了</source>
        <translation>%1 done</translation>
    </message>
    <message>
        <source>%1 %2</source>
        <translation>%1 %2</translation>
    </message>
    <message>
        <source>%1 台完了、%2 台失敗（%3 秒）</source>
        <translation>%1 done, %2 failed (%3 s)</translation>
    </message>
    <message>
        <source>キットでない機器 %1 台</source>
        <translation>Devices that are not kits: %1</translation>
    </message>
    <message>
        <source>この画面で完了したキット：%1 台</source>
        <translation>Kits done in this window: %1</translation>
    </message>
    <message>
        <source>記録を保存</source>
        <translation>Save the Log</translation>
    </message>
    <message>
        <source>csv File (*.csv)</source>
        <translation>csv File (*.csv)</translation>
    </message>
    <message>
        <source>All Files (*)</source>
        <translation>All Files (*)</translation>
    </message>
</context>
<context>
    <name>mirelo::KitDetectionPanel</name>
    <message>
        <source>開けません（使うには、グループ「%1」に参加してください）</source>
        <translation>cannot be opened (join the group &quot;%1&quot; to use it)</translation>
    </message>
    <message>
        <source>開けません（このユーザーには権限がありません）</source>
        <translation>cannot be opened (this user may not use it)</translation>
    </message>
    <message>
        <source>開けません（%1）</source>
        <translation>cannot be opened (%1)</translation>
    </message>
    <message>
        <source>接続されていません</source>
        <translation>not connected</translation>
    </message>
    <message>
        <source>ほかのプログラムが使用中です</source>
        <translation>in use by another program</translation>
    </message>
    <message>
        <source>応答がありません</source>
        <translation>no answer</translation>
    </message>
    <message>
        <source>応答が途中までです（%1 バイト）</source>
        <translation>answer cut short (%1 bytes)</translation>
    </message>
    <message>
        <source>キットの応答ではありません</source>
        <translation>not a kit&apos;s answer</translation>
    </message>
    <message>
        <source>データを送り続けています（キットではありません）</source>
        <translation>keeps sending data (not a kit)</translation>
    </message>
    <message>
        <source>通信エラー（%1）</source>
        <translation>line error (%1)</translation>
    </message>
    <message>
        <source>COM%1（%2）</source>
        <translation>COM%1 (%2)</translation>
    </message>
    <message>
        <source>%1（%2、COM番号に割り当てられていません）</source>
        <translation>%1 (%2, no COM number)</translation>
    </message>
    <message>
        <source>COM%1（%2）: %3</source>
        <translation>COM%1 (%2): %3</translation>
    </message>
    <message>
        <source>%1: %2</source>
        <translation>%1: %2</translation>
    </message>
    <message>
        <source>COM%1: %2（接続されています）</source>
        <translation>COM%1: %2 (connected)</translation>
    </message>
    <message>
        <source>COM%1: %2（接続されていません）</source>
        <translation>COM%1: %2 (not connected)</translation>
    </message>
    <message>
        <source>USB %1</source>
        <translation>USB %1</translation>
    </message>
    <message>
        <source>、</source>
        <translation>, </translation>
    </message>
    <message>
        <source>検出(&amp;D)</source>
        <translation>&amp;Detect</translation>
    </message>
    <message>
        <source>記憶する</source>
        <translation>Remember</translation>
    </message>
    <message>
        <source>設定ファイルの [Ports] にも書き込み、次回も使います</source>
        <translation>Also writes it into [Ports] in the settings file, for later runs</translation>
    </message>
    <message>
        <source>COM%1 に割り当てる</source>
        <translation>Assign to COM%1</translation>
    </message>
    <message>
        <source>キットを探しています…</source>
        <translation>Looking for kits…</translation>
    </message>
    <message>
        <source>キットが見つかりません。</source>
        <translation>No kit found.</translation>
    </message>
    <message>
        <source>シリアルデバイスが見つかりません。</source>
        <translation>No serial device found.</translation>
    </message>
    <message>
        <source>見つかったデバイス:</source>
        <translation>Devices found:</translation>
    </message>
    <message>
        <source>COM%1 にキットが見つかりました（%2）</source>
        <translation>Kit found on COM%1 (%2)</translation>
    </message>
    <message>
        <source>キットが見つかりました: %1（COM番号に割り当てられていません）</source>
        <translation>Kit found: %1 (no COM number assigned)</translation>
    </message>
    <message>
        <source>キットが %1 台見つかりました。</source>
        <translation>%1 kits found.</translation>
    </message>
    <message>
        <source>COM%1 に %2 を割り当てました。</source>
        <translation>COM%1 is now %2.</translation>
    </message>
    <message>
        <source>この割り当ては設定ファイルに記憶しました。</source>
        <translation>This is remembered in the settings file.</translation>
    </message>
    <message>
        <source>設定ファイルに書き込めないため、割り当てはこの実行の間だけです。</source>
        <translation>The settings file cannot be written: this lasts until Mirelo ends.</translation>
    </message>
</context>
<context>
    <name>mirelo::LanguageCommands</name>
    <message>
        <source>次に Mirelo を起動したときから、表示が%1に変わります。</source>
        <translation>Mirelo will be in %1 from the next start.</translation>
    </message>
</context>
<context>
    <name>mirelo::LedMode</name>
    <message>
        <source>0 : 消灯モード</source>
        <translation>0 : Off</translation>
    </message>
    <message>
        <source>1 : 消灯⇒点灯モード</source>
        <translation>1 : Off ⇒ on</translation>
    </message>
    <message>
        <source>2 : 点灯⇒消灯モード</source>
        <translation>2 : On ⇒ off</translation>
    </message>
    <message>
        <source>3 : 点灯モード</source>
        <translation>3 : On</translation>
    </message>
    <message>
        <source>4 : 消灯⇒点灯⇒消灯モード</source>
        <translation>4 : Off ⇒ on ⇒ off</translation>
    </message>
    <message>
        <source>5 : 消灯⇒点灯⇒消灯 自動モード</source>
        <translation>5 : Off ⇒ on ⇒ off, automatic</translation>
    </message>
    <message>
        <source>0 - all off</source>
        <translation>0 - all off</translation>
    </message>
    <message>
        <source>1 - off&gt;on</source>
        <translation>1 - off&gt;on</translation>
    </message>
    <message>
        <source>2 - on&gt;off</source>
        <translation>2 - on&gt;off</translation>
    </message>
    <message>
        <source>3 - all on</source>
        <translation>3 - all on</translation>
    </message>
    <message>
        <source>4 - off&gt;on&gt;off</source>
        <translation>4 - off&gt;on&gt;off</translation>
    </message>
    <message>
        <source>5 - auto</source>
        <translation>5 - auto</translation>
    </message>
</context>
<context>
    <name>mirelo::LineFailureTexts</name>
    <message>
        <source>invalid port number %1</source>
        <translation>invalid port number %1</translation>
    </message>
    <message>
        <source>the port number cannot change while the port is open</source>
        <translation>the port number cannot change while the port is open</translation>
    </message>
    <message>
        <source>the device cannot change while the port is open</source>
        <translation>the device cannot change while the port is open</translation>
    </message>
    <message>
        <source>cannot apply the line settings: %1</source>
        <translation>cannot apply the line settings: %1</translation>
    </message>
    <message>
        <source>the port is not open</source>
        <translation>the port is not open</translation>
    </message>
    <message>
        <source>the device went away or stopped working</source>
        <translation>the device went away or stopped working</translation>
    </message>
    <message>
        <source>the port was closed</source>
        <translation>the port was closed</translation>
    </message>
    <message>
        <source>%1 (%2; %3; another program is using the port)</source>
        <translation>%1 (%2; %3; another program is using the port)</translation>
    </message>
    <message>
        <source>%1 (%2; another program is using the port)</source>
        <translation>%1 (%2; another program is using the port)</translation>
    </message>
    <message>
        <source>%1 (%2; the device is open to the group &quot;%3&quot;)</source>
        <translation>%1 (%2; the device is open to the group &quot;%3&quot;)</translation>
    </message>
    <message>
        <source>%1 (%2)</source>
        <translation>%1 (%2)</translation>
    </message>
</context>
<context>
    <name>mirelo::MainWindow</name>
    <message>
        <source>サンプルを開く(&amp;E)</source>
        <translation>Open &amp;Example</translation>
    </message>
    <message>
        <source>パターン生成(&amp;G)...</source>
        <translation>&amp;Generate Pattern...</translation>
    </message>
    <message>
        <source>言語(&amp;L)</source>
        <translation>&amp;Language</translation>
    </message>
    <message>
        <source>システムに合わせる</source>
        <translation>Same as the System</translation>
    </message>
    <message>
        <source>切り取り(&amp;T)</source>
        <translation>Cu&amp;t</translation>
    </message>
    <message>
        <source>コピー(&amp;C)</source>
        <translation>&amp;Copy</translation>
    </message>
    <message>
        <source>貼り付け(&amp;P)</source>
        <translation>&amp;Paste</translation>
    </message>
    <message>
        <source>削除(&amp;D)</source>
        <translation>&amp;Delete</translation>
    </message>
    <message>
        <source>すべて選択(&amp;A)</source>
        <translation>Select &amp;All</translation>
    </message>
    <message>
        <source>ステップを挿入(&amp;I)</source>
        <translation>&amp;Insert Steps</translation>
    </message>
    <message>
        <source>ステップを削除(&amp;L)</source>
        <translation>Re&amp;move Steps</translation>
    </message>
    <message>
        <source>開く</source>
        <translation>Open</translation>
    </message>
    <message>
        <source>保存</source>
        <translation>Save</translation>
    </message>
    <message>
        <source>名前を付けて保存</source>
        <translation>Save As</translation>
    </message>
    <message>
        <source>読出し</source>
        <translation>Read</translation>
    </message>
    <message>
        <source>データの読出し</source>
        <translation>Read the pattern from the kit</translation>
    </message>
    <message>
        <source>書込み</source>
        <translation>Write</translation>
    </message>
    <message>
        <source>データの書込み</source>
        <translation>Write the pattern to the kit</translation>
    </message>
    <message>
        <source>下表のデータを変更し、マイコンに書きこむと、各LEDの点滅タイミングや点滅方法を変更することができます。変更は、セルを選択して数値を入力してください。</source>
        <translation>Change the table below and write it to the kit&apos;s microcontroller to change when and how each LED blinks. To change a value, select its cell and type a number.</translation>
    </message>
    <message>
        <source>コピー&#x3000;：&#x3000;LED1 -≫ LED2</source>
        <translation>Copy : LED1 -≫ LED2</translation>
    </message>
    <message>
        <source>コピー&#x3000;：&#x3000;LED1 ≪- LED2</source>
        <translation>Copy : LED1 ≪- LED2</translation>
    </message>
    <message>
        <source>Mode</source>
        <translation>Mode</translation>
    </message>
    <message>
        <source>Time</source>
        <translation>Time</translation>
    </message>
    <message>
        <source>LED%1のモードを設定値で全て埋めます。</source>
        <translation>Sets every step of LED%1 to the chosen mode.</translation>
    </message>
    <message>
        <source>LED%1 モード</source>
        <translation>LED%1 mode</translation>
    </message>
    <message>
        <source>実行</source>
        <translation>Fill</translation>
    </message>
    <message>
        <source>LED%1 時間 実行</source>
        <translation>LED%1 time, fill</translation>
    </message>
    <message>
        <source>LED%1の時間データを設定値で全て埋めます。+/-記号が使用できます。</source>
        <translation>Sets every step of LED%1 to the time typed; with + or - in front, adds it to or takes it from each time.</translation>
    </message>
    <message>
        <source>LED%1 時間</source>
        <translation>LED%1 time</translation>
    </message>
    <message>
        <source>ファイル(&amp;F)</source>
        <translation>&amp;File</translation>
    </message>
    <message>
        <source>開く(&amp;O)...</source>
        <translation>&amp;Open...</translation>
    </message>
    <message>
        <source>上書き保存(&amp;S)</source>
        <translation>&amp;Save</translation>
    </message>
    <message>
        <source>名前を付けて保存(&amp;A)...</source>
        <translation>Save &amp;As...</translation>
    </message>
    <message>
        <source>終了(&amp;X)</source>
        <translation>E&amp;xit</translation>
    </message>
    <message>
        <source>編集(&amp;E)</source>
        <translation>&amp;Edit</translation>
    </message>
    <message>
        <source>表示(&amp;V)</source>
        <translation>&amp;View</translation>
    </message>
    <message>
        <source>ｽﾃｰﾀｽ ﾊﾞｰ(&amp;B)</source>
        <translation>Status &amp;Bar</translation>
    </message>
    <message>
        <source>プレビュー(&amp;P)</source>
        <translation>&amp;Preview</translation>
    </message>
    <message>
        <source>ツール(&amp;T)</source>
        <translation>&amp;Tools</translation>
    </message>
    <message>
        <source>バッファクリア(&amp;C)</source>
        <translation>&amp;Clear Buffer</translation>
    </message>
    <message>
        <source>点滅データをデフォルトに戻す(&amp;D)</source>
        <translation>Restore the Kit&apos;s &amp;Default Pattern</translation>
    </message>
    <message>
        <source>書込み後に照合(&amp;V)</source>
        <translation>&amp;Verify After Writing</translation>
    </message>
    <message>
        <source>通信確認(&amp;O)...</source>
        <translation>Check C&amp;onnection...</translation>
    </message>
    <message>
        <source>ヘルプ(&amp;H)</source>
        <translation>&amp;Help</translation>
    </message>
    <message>
        <source>LEDモードについて</source>
        <translation>About the LED Modes</translation>
    </message>
    <message>
        <source>バージョン情報(&amp;A)</source>
        <translation>&amp;About Mirelo</translation>
    </message>
    <message>
        <source>元に戻す(&amp;U)</source>
        <translation>&amp;Undo</translation>
    </message>
    <message>
        <source>やり直し(&amp;R)</source>
        <translation>&amp;Redo</translation>
    </message>
    <message>
        <source>最近使ったファイル(&amp;R)</source>
        <translation>&amp;Recent Files</translation>
    </message>
    <message>
        <source>一覧を消去(&amp;C)</source>
        <translation>&amp;Clear List</translation>
    </message>
    <message>
        <source>すべてのキットに書込み(&amp;K)...</source>
        <translation>Write All &amp;Kits...</translation>
    </message>
</context>
<context>
    <name>mirelo::Messages</name>
    <message>
        <source>ｲﾝﾌｫﾒｰｼｮﾝ</source>
        <translation>Information</translation>
    </message>
</context>
<context>
    <name>mirelo::ModeWindow</name>
    <message>
        <source>モード0&#x3000; all off</source>
        <translation>Mode 0   all off</translation>
    </message>
    <message>
        <source>モード１&#x3000; off -&gt; on</source>
        <translation>Mode 1   off -&gt; on</translation>
    </message>
    <message>
        <source>モード2&#x3000; on -&gt; off</source>
        <translation>Mode 2   on -&gt; off</translation>
    </message>
    <message>
        <source>モード3&#x3000; all on</source>
        <translation>Mode 3   all on</translation>
    </message>
    <message>
        <source>モード4&#x3000; off -&gt; on -&gt; off</source>
        <translation>Mode 4   off -&gt; on -&gt; off</translation>
    </message>
    <message>
        <source>モード5&#x3000; auto mode</source>
        <translation>Mode 5   auto mode</translation>
    </message>
    <message>
        <source>常にオフ</source>
        <translation>Always off.</translation>
    </message>
    <message>
        <source>オフから徐々にオンを繰り返します。</source>
        <translation>Goes gradually from off to on, over and over.</translation>
    </message>
    <message>
        <source>オンから徐々にオフを繰り返します。</source>
        <translation>Goes gradually from on to off, over and over.</translation>
    </message>
    <message>
        <source>常にオン</source>
        <translation>Always on.</translation>
    </message>
    <message>
        <source>オフから徐々にオン、オンから徐々にオフを繰り返します。</source>
        <translation>Goes gradually from off to on and from on to off, over and over.</translation>
    </message>
    <message>
        <source>オフから徐々にオン、オンから徐々にオフを繰り返します。
このモードのみリアルタイムの時間変更ができません。</source>
        <translation>Goes gradually from off to on and from on to off, over and over.
This mode alone cannot have its time changed while it runs.</translation>
    </message>
    <message>
        <source>モード0 の LED 見本 (消灯)</source>
        <translation>LED sample of mode 0 (off)</translation>
    </message>
    <message>
        <source>モード1 の LED 見本 (徐々に点灯)</source>
        <translation>LED sample of mode 1 (gradually on)</translation>
    </message>
    <message>
        <source>モード2 の LED 見本 (徐々に消灯)</source>
        <translation>LED sample of mode 2 (gradually off)</translation>
    </message>
    <message>
        <source>モード3 の LED 見本 (点灯)</source>
        <translation>LED sample of mode 3 (on)</translation>
    </message>
    <message>
        <source>モード4 と 5 の LED 見本 (徐々に点灯し、徐々に消灯)</source>
        <translation>LED sample of modes 4 and 5 (gradually on, then gradually off)</translation>
    </message>
    <message>
        <source>LED点滅モードについて</source>
        <translation>About the LED Blink Modes</translation>
    </message>
    <message>
        <source>終了</source>
        <translation>Close</translation>
    </message>
</context>
<context>
    <name>mirelo::PatternGridView</name>
    <message>
        <source>点滅パターン</source>
        <translation>Blink pattern</translation>
    </message>
</context>
<context>
    <name>mirelo::PortDialog</name>
    <message>
        <source>ﾎﾟｰﾄｵｰﾌﾟﾝ失敗</source>
        <translation>Port Open Failed</translation>
    </message>
    <message>
        <source>COM%1のオープンに失敗しました。<byte value="xd"/>再度、ポート番号を設定してください。</source>
        <translation>Could not open COM%1.<byte value="xd"/>Please choose the port again.</translation>
    </message>
    <message>
        <source>Mirelo キットが接続されていません。<byte value="xd"/>接続を確認してください。</source>
        <translation>No Mirelo kit is connected.<byte value="xd"/>Please check the connection.</translation>
    </message>
    <message>
        <source>通信ポート</source>
        <translation>Port</translation>
    </message>
    <message>
        <source>OK</source>
        <translation>OK</translation>
    </message>
    <message>
        <source>CANCEL</source>
        <translation>Cancel</translation>
    </message>
    <message>
        <source>デバイス: %1</source>
        <translation>Device: %1</translation>
    </message>
    <message>
        <source>理由: %1</source>
        <translation>Reason: %1</translation>
    </message>
    <message>
        <source>このデバイスを使うには、グループ「%1」に参加してください（例: sudo usermod -aG %1 %2）。</source>
        <translation>To use this device, join the group &quot;%1&quot; (for example: sudo usermod -aG %1 %2).</translation>
    </message>
    <message>
        <source>参加した後、一度ログアウトしてから再度ログインすると使えるようになります。</source>
        <translation>After joining, log out and log in again to use it.</translation>
    </message>
    <message>
        <source>このユーザーには、このデバイスを読み書きする権限がありません。</source>
        <translation>This user has no permission to read and write this device.</translation>
    </message>
    <message>
        <source>COM%1</source>
        <translation>COM%1</translation>
    </message>
</context>
<context>
    <name>mirelo::PreviewCommands</name>
    <message>
        <source>画像として保存</source>
        <translation>Save as Picture</translation>
    </message>
    <message>
        <source>PNG 画像 (*.png)</source>
        <translation>PNG picture (*.png)</translation>
    </message>
    <message>
        <source>SVG 画像 (*.svg)</source>
        <translation>SVG picture (*.svg)</translation>
    </message>
    <message>
        <source>ﾌｧｲﾙ保存失敗</source>
        <translation>File Save Failed</translation>
    </message>
    <message>
        <source>「%1」には保存しませんでした。画像の形式は名前の拡張子で決まります。「.png」か「.svg」で終わる名前にしてください。</source>
        <translation>Nothing was saved to &quot;%1&quot;. The picture&apos;s format comes from the name&apos;s extension: give a name that ends in &quot;.png&quot; or &quot;.svg&quot;.</translation>
    </message>
    <message>
        <source>ファイルが存在します。上書きしますか？</source>
        <translation>The file already exists. Replace it?</translation>
    </message>
    <message>
        <source>画像を保存しました：%1</source>
        <translation>Picture saved: %1</translation>
    </message>
</context>
<context>
    <name>mirelo::PreviewWindow</name>
    <message>
        <source>全体表示</source>
        <translation>Fit</translation>
    </message>
    <message>
        <source>いちばん長い 1 周が収まるように表示します</source>
        <translation>Fits the longest loop into the view</translation>
    </message>
    <message>
        <source>画像として保存(&amp;S)...</source>
        <translation>&amp;Save as Picture...</translation>
    </message>
    <message>
        <source>タイムラインの 1 周を PNG か SVG の画像に保存します</source>
        <translation>Saves one loop of the timeline as a PNG or SVG picture</translation>
    </message>
    <message>
        <source>一時停止</source>
        <translation>Pause</translation>
    </message>
    <message>
        <source>再生</source>
        <translation>Play</translation>
    </message>
    <message>
        <source>パターン プレビュー</source>
        <translation>Pattern Preview</translation>
    </message>
    <message>
        <source>64 ステップを 1 周する長さ (キットの速さで)</source>
        <translation>How long one loop of the 64 steps takes (at the kit&apos;s speed)</translation>
    </message>
    <message>
        <source>Space キーでも切り替えられます</source>
        <translation>The Space key does the same</translation>
    </message>
    <message>
        <source>最初から</source>
        <translation>Restart</translation>
    </message>
    <message>
        <source>次のステップ</source>
        <translation>Next Step</translation>
    </message>
    <message>
        <source>一時停止中に、全 LED を次のステップの始めへ</source>
        <translation>While paused, takes every LED to the start of its next step</translation>
    </message>
    <message>
        <source>速さ</source>
        <translation>Speed</translation>
    </message>
    <message>
        <source>1周 %1</source>
        <translation>Loop %1</translation>
    </message>
    <message>
        <source>%1分%2秒</source>
        <translation>%1 min %2 s</translation>
    </message>
    <message>
        <source>%1秒</source>
        <translation>%1 s</translation>
    </message>
    <message>
        <source>%1 (不明)</source>
        <translation>%1 (unknown)</translation>
    </message>
    <message>
        <source>ステップ %1&#x3000;モード %2&#x3000;時間 %3</source>
        <translation>Step %1   Mode %2   Time %3</translation>
    </message>
    <message>
        <source>ステップ %1、モード %2、時間 %3、明るさ %4%</source>
        <translation>Step %1, mode %2, time %3, brightness %4%</translation>
    </message>
    <message>
        <source>LED%1</source>
        <translation>LED%1</translation>
    </message>
    <message>
        <source>×%1</source>
        <extracomment>A speed of the preview, as a multiple of the kit&apos;s own.</extracomment>
        <translation>×%1</translation>
    </message>
</context>
<context>
    <name>mirelo::Program</name>
    <message>
        <source>ﾃﾝﾌﾟﾌｫﾙﾀﾞ作成失敗</source>
        <translation>Temporary Folder Not Created</translation>
    </message>
    <message>
        <source>ﾃﾝﾎﾟﾗﾘﾌｫﾙﾀﾞｰの作成に失敗しました。<byte value="xd"/>%1&#x3000;を、<byte value="xd"/>予め作成し再度ソフトウエアを起動してください。</source>
        <translation>Could not create the temporary folder.<byte value="xd"/>Please create<byte value="xd"/>%1<byte value="xd"/>and start the program again.</translation>
    </message>
    <message>
        <source>ﾌｧｲﾙ読込み失敗</source>
        <translation>File Read Failed</translation>
    </message>
    <message>
        <source>ファイル「%1」を、起動している MIRELO に渡せませんでした。
（%2）</source>
        <translation>The file &quot;%1&quot; could not be handed to the MIRELO that is running.
(%2)</translation>
    </message>
    <message>
        <source>このファイル名は渡せません</source>
        <translation>this file name cannot be handed over</translation>
    </message>
    <message>
        <source>受け渡し用の専用フォルダーがありません</source>
        <translation>there is no private folder for the hand-over</translation>
    </message>
    <message>
        <source>起動している MIRELO から応答がありません</source>
        <translation>the running MIRELO did not answer</translation>
    </message>
    <message>
        <source>ファイル名「%1」は、このシステムの文字コードでは正しく表せません。</source>
        <translation>The file name &quot;%1&quot; is not valid in this system&apos;s encoding.</translation>
    </message>
    <message>
        <source>設定ファイルを読めないため、既定の設定で起動しました。%1 は大きすぎ、移動もできません。</source>
        <translation>The settings file could not be read; started with the default settings. %1 is far too large and could not be moved aside.</translation>
    </message>
    <message>
        <source>設定ファイルを読めないため、既定の設定で起動しました。%1 は通常のファイルではなく、移動もできません。</source>
        <translation>The settings file could not be read; started with the default settings. %1 is not a regular file and could not be moved aside.</translation>
    </message>
    <message>
        <source>設定ファイルを読めないため、既定の設定で起動しました。%1 は大きすぎるため、%2 に移しました。</source>
        <translation>The settings file could not be read; started with the default settings. %1 is far too large and was moved to %2.</translation>
    </message>
    <message>
        <source>設定ファイルを読めないため、既定の設定で起動しました。%1 は通常のファイルではないため、%2 に移しました。</source>
        <translation>The settings file could not be read; started with the default settings. %1 is not a regular file and was moved to %2.</translation>
    </message>
</context>
<context>
    <name>mirelo::StatusBar</name>
    <message>
        <source>メッセージ</source>
        <translation>Message</translation>
    </message>
    <message>
        <source>ファイル</source>
        <translation>File</translation>
    </message>
    <message>
        <source>日付</source>
        <translation>Date</translation>
    </message>
    <message>
        <source>時刻</source>
        <translation>Time</translation>
    </message>
    <message>
        <source>ｽﾃｰﾀｽ</source>
        <translation>Status</translation>
    </message>
    <message>
        <source>進み具合</source>
        <translation>Progress</translation>
    </message>
    <message>
        <source>%1：%2</source>
        <translation>%1: %2</translation>
    </message>
</context>
<context>
    <name>mirelo::TimeLegend</name>
    <message>
        <source>Time/Modeについて&#x3000;(およその時間)</source>
        <translation>About Time/Mode (approximate times)</translation>
    </message>
    <message>
        <source>左時間の1/2</source>
        <translation>Half as long</translation>
    </message>
    <message>
        <source>%1&#x3000;=&#x3000;%2sec</source>
        <translation>%1  =  %2sec</translation>
    </message>
    <message>
        <source>mode 4,5</source>
        <extracomment>The heading over the times of modes 4 and 5.</extracomment>
        <translation>mode 4,5</translation>
    </message>
    <message>
        <source>mode 0,1,2,3</source>
        <extracomment>The heading over the times of modes 0 to 3.</extracomment>
        <translation>mode 0,1,2,3</translation>
    </message>
</context>
<context>
    <name>mirelo::TimelineView</name>
    <message>
        <source>タイムライン</source>
        <translation>Timeline</translation>
    </message>
    <message>
        <source>タイムラインの位置</source>
        <translation>Timeline position</translation>
    </message>
    <message>
        <source>LED%1、ステップ %2、モード %3、時間 %4、%5 秒</source>
        <translation>LED%1, step %2, mode %3, time %4, %5 s</translation>
    </message>
    <message>
        <source>時間 %1 ＝ %2 秒</source>
        <translation>Time %1 = %2 s</translation>
    </message>
</context>
<context>
    <name>mirelo::UnsavedWork</name>
    <message>
        <source>復元用ファイルを保存できません（%1）</source>
        <translation>Cannot save the recovery file (%1)</translation>
    </message>
    <message>
        <source>復元用ファイル %1 を読めませんでした。</source>
        <translation>Could not read the recovery file %1.</translation>
    </message>
    <message>
        <source>復元用ファイルが壊れていたため、%1 に移しました。</source>
        <translation>The recovery file was damaged and has been moved to %1.</translation>
    </message>
    <message>
        <source>ﾃﾞｰﾀ復元</source>
        <translation>Recover Data</translation>
    </message>
    <message>
        <source>前回終了時に保存されていなかったパターンがあります。<byte value="xd"/>復元しますか？</source>
        <translation>A pattern was not saved when Mirelo last ended.<byte value="xd"/>Do you want to restore it?</translation>
    </message>
    <message>
        <source>復元(&amp;R)</source>
        <translation>&amp;Restore</translation>
    </message>
    <message>
        <source>破棄(&amp;D)</source>
        <translation>&amp;Discard</translation>
    </message>
    <message>
        <source>前回のパターンを復元しました。</source>
        <translation>The last pattern has been restored.</translation>
    </message>
    <message>
        <source>ﾃﾞｰﾀ未保存</source>
        <translation>Unsaved Data</translation>
    </message>
    <message>
        <source>パターンの変更が、ファイルにもマイコンにも保存されていません。<byte value="xd"/>保存してから終了しますか？</source>
        <translation>The pattern has changes that are not saved in a file or on the kit.<byte value="xd"/>Save them before quitting?</translation>
    </message>
    <message>
        <source>保存(&amp;S)</source>
        <translation>&amp;Save</translation>
    </message>
    <message>
        <source>保存しない(&amp;N)</source>
        <translation>Do&amp;n&apos;t Save</translation>
    </message>
    <message>
        <source>キャンセル</source>
        <translation>Cancel</translation>
    </message>
    <message>
        <source>パターンの変更が、ファイルにもマイコンにも保存されていません。<byte value="xd"/>保存してから続けますか？</source>
        <translation>The pattern has changes that are not saved in a file or on the kit.<byte value="xd"/>Save them before going on?</translation>
    </message>
</context>
<context>
    <name>mirelo::VersionInfo</name>
    <message>
        <source>Mirelo は、4 個の LED が点滅するキットのマイコン内蔵 EEPROM に記憶された点滅パターンを書き換えるためのソフトウエアです。64 ステップのモードと時間を表で編集してキットに書き込むと、LED の点滅のしかたが変わります。パターンは .eep ファイルに保存できます。オリジナルの点滅パターンができたら、タイトルを付けて、ぜひほかのユーザーと共有してください。</source>
        <translation>Mirelo changes the blink pattern kept in the microcontroller&apos;s EEPROM on a kit with four blinking LEDs. Edit the mode and time of its 64 steps in the table and write them to the kit, and the LEDs blink in the new way. Patterns can be saved in .eep files. When you have made a blink pattern of your own, give it a title and share it with other users.</translation>
    </message>
    <message>
        <source>ｻﾎﾟｰﾄﾍﾟｰｼﾞ : %1</source>
        <translation>Support page: %1</translation>
    </message>
</context>
</TS>
