<?xml version="1.0" encoding="utf-8"?>
<!DOCTYPE TS>
<TS version="2.1" language="ckb_IQ" sourcelanguage="en_US">
<context>
    <name>QObject</name>
    <message>
        <source>Language Name</source>
        <translation>کوردی</translation>
    </message>
    <message>
        <source>direction</source>
        <translation>rtl</translation>
    </message>
    <message>
        <source>Close APP</source>
        <translation>داخستنی بەرنامە</translation>
    </message>
    <message>
        <source>DbErr.</source>
        <translation>بنکەدراوەی بەرنامەکە نەکرایەوە. دڵنیابە کە بەرنامەکە دەتوانێت لە بوخچەی داتاکانیدا بنووسێت، پاشان دووبارە بیکەرەوە.</translation>
    </message>
    <message>
        <source>DbBusy %1.</source>
        <translation>بەرنامەیەکی تر کتێبخانەکەت (%1) بەکاردەهێنێت؛ دایبخە و دووبارە هەوڵ بدەرەوە.</translation>
    </message>
</context>
<context>
    <name>Win</name>
    <message>
        <source>Reset APP</source>
        <translation>ڕێکخستنەوەی بەرنامە</translation>
    </message>
    <message>
        <source>DB %1 Error.</source>
        <translation>هەڵەی %1 لە بنکەدراوەدا ڕوویدا.</translation>
    </message>
    <message>
        <source>Exam Active.</source>
        <translation>تاقیکردنەوەکە هێشتا تەواو نەبووە.</translation>
    </message>
    <message>
        <source>Rate Computation.</source>
        <translation>زیادکردنی خێرایی لێدان بە هەمان ڕێژە باری پرۆسێسکردن زیاد دەکات و لە ئامێرەکانی خاوەن پرۆسێسەری لاوازدا لەوانەیە ببێتە هۆی پچڕانی لێدان.</translation>
    </message>
    <message>
        <source>Understand</source>
        <translation>تێگەیشتم</translation>
    </message>
    <message>
        <source>Code Invalid.</source>
        <translation>ئەم کۆدی چالاککردنە دروست نییە.</translation>
    </message>
    <message>
        <source>Code Unknown.</source>
        <translation>هیچ خولێک بەم کۆدی چالاککردنە نییە.</translation>
    </message>
    <message>
        <source>Code Failed %1.</source>
        <translation>خولەکە زیاد نەکرا (هەڵەی %1).</translation>
    </message>
    <message>
        <source>DB Kept %1.</source>
        <translation>لە کاتی ڕێکخستنەوەدا، بنکەدراوە کۆنەکە وەک کۆپییەکی بەرواردار لە %1 دەمێنێتەوە.</translation>
    </message>
    <message>
        <source>DB Write.</source>
        <translation>بەرنامەکە ناتوانێت لە فایلی بنکەدراوەکەیدا پاشەکەوت بکات، بۆیە ئەوەی ئێستا دەیکەیت (شوێنەکان، ڕێکخستنەکان، داگرتنەکان، ئەنجامەکان) ناپارێزرێت. هەندێک شوێن لە دیسکدا بەتاڵ بکە یان ئەم فایلە نووسینپێکراو بکە:</translation>
    </message>
</context>
<context>
    <name>WDialog</name>
    <message>
        <source>Close</source>
        <translation>داخستن</translation>
    </message>
</context>
<context>
    <name>MError</name>
    <message>
        <source>App UpNew.</source>
        <translation>وەشانێکی نوێی بەرنامەکە بەردەستە.</translation>
    </message>
    <message>
        <source>App UpReq.</source>
        <translation>ئەم وەشانەی بەرنامەکە چیتر پشتگیری ناکرێت، تکایە وەشانە نوێیەکە دابگرە و دایبمەزرێنە.</translation>
    </message>
    <message>
        <source>App DL</source>
        <translation>داگرتنی وەشانی نوێ</translation>
    </message>
    <message>
        <source>App Net %1.</source>
        <translation>لە کاتی پەیوەندیکردن بە ڕاژەکارەوە هەڵەی تۆڕی %1 ڕوویدا.</translation>
    </message>
    <message>
        <source>App Net Reason %1.</source>
        <translation>پەیوەندی بە ڕاژەکاری خولەکەوە نەکرا: %1.</translation>
    </message>
    <message>
        <source>Net Help</source>
        <translation>یارمەتی هەڵەی تۆڕ</translation>
    </message>
    <message>
        <source>App Aduio %1.</source>
        <translation>هەڵەی %1 لە لێدانی دەنگدا.</translation>
    </message>
    <message>
        <source>App Exam.</source>
        <translation>تۆ تاقیکردنەوەی پێشمەرجی ئەم بەشەت تێنەپەڕاندووە.</translation>
    </message>
    <message>
        <source>File Open %1.</source>
        <translation>لە کاتی کردنەوەی فایلەکەدا هەڵەی %1 ڕوویدا.</translation>
    </message>
    <message>
        <source>File Read %1.</source>
        <translation>لە کاتی خوێندنەوەی فایلەکەدا هەڵەی %1 ڕوویدا.</translation>
    </message>
    <message>
        <source>File Write %1.</source>
        <translation>لە کاتی نووسینی فایلەکەدا هەڵەی %1 ڕوویدا.</translation>
    </message>
    <message>
        <source>File Space %1 &lt; %2.</source>
        <translation>لانیکەم %2 مێگابایت شوێن لە درایڤی %1 بەتاڵ بکەرەوە.</translation>
    </message>
    <message>
        <source>File Parse.</source>
        <translation>لە کاتی پرۆسێسکردنی فایلەکەدا هەڵەیەک ڕوویدا، ئەگەر دووبارە بووەوە، فایلەکە بسڕەوە و دووبارە دایبگرەوە.</translation>
    </message>
    <message>
        <source>File Damaged.</source>
        <translation>فایلە داگیراوەکە تێکچووە. بۆ لێدانی، دووبارە دایبگرەوە.</translation>
    </message>
    <message>
        <source>DL Unknown.</source>
        <translation>ئەم فایلە بار نەکراوە یان بڵاوکەرەوە لە ڕاژەکارەکە لایبردووە.</translation>
    </message>
    <message>
        <source>DL UpReq.</source>
        <translation>لێدانی ئەم فایلە پێویستی بە وەشانێکی نوێتری بەرنامەکە هەیە.</translation>
    </message>
    <message>
        <source>DL Incomplete.</source>
        <translation>بارکردنی ئەم فایلە هێشتا تەواو نەبووە.</translation>
    </message>
    <message>
        <source>DL Expired.</source>
        <translation>داگرتن بۆ ئەم هەژمارە سنووردار کراوە. بۆ زانیاری زیاتر پەیوەندی بە پشتگیرییەوە بکە.</translation>
    </message>
    <message>
        <source>DL Limited.</source>
        <translation>ناتوانیت بگەیت بەم بابەتە بەهۆی یەکێک لەم هۆکارانە: تێنەپەڕاندنی تاقیکردنەوەی پێشمەرج، نەدانی قیستەکان یان... بۆ زانیاری زیاتر پەیوەندی بە پشتگیرییەوە بکە.</translation>
    </message>
    <message>
        <source>App Play %1.</source>
        <translation>لە کاتی لێدانی فایلەکەدا هەڵەی %1 ڕوویدا.</translation>
    </message>
    <message>
        <source>Unknown Error %1-%2.</source>
        <translation>هەڵەیەکی نەناسراوی %1-%2 ڕوویدا.</translation>
    </message>
    <message>
        <source>Err Help</source>
        <translation>یارمەتی هەڵە</translation>
    </message>
    <message>
        <source>Retry</source>
        <translation>هەوڵدانەوە</translation>
    </message>
    <message>
        <source>Redownload</source>
        <translation>داگرتنەوە</translation>
    </message>
    <message>
        <source>Go to Exam</source>
        <translation>چوون بۆ تاقیکردنەوە</translation>
    </message>
    <message>
        <source>Support</source>
        <translation>پشتگیری پاکێج</translation>
    </message>
    <message>
        <source>Course Ended.</source>
        <translation>دەستپێگەیشتنت بەم خولە کۆتایی هاتووە. بۆ زانیاری زیاتر پەیوەندی بە پشتگیرییەوە بکە.</translation>
    </message>
    <message>
        <source>Course Gone.</source>
        <translation>ئەم خولە چیتر لەسەر ڕاژەکار بوونی نییە.</translation>
    </message>
    <message>
        <source>Course Unread.</source>
        <translation>ئەم خولە لە کتێبخانەکەدا نەخوێندرایەوە. دووبارە لە لیستی خولەکان هەڵیبژێرە یان بە کۆدی چالاککردن دووبارە زیادی بکە.</translation>
    </message>
</context>
<context>
    <name>MLoad</name>
    <message>
        <source>Network Help</source>
        <translation>یارمەتی تۆڕ</translation>
    </message>
</context>
<context>
    <name>WHead</name>
    <message>
        <source>Always on Top</source>
        <translation>هەمیشە لە سەرەوە</translation>
    </message>
    <message>
        <source>Minimize</source>
        <translation>بچووککردنەوە</translation>
    </message>
    <message>
        <source>Maximize</source>
        <translation>گەورەکردن</translation>
    </message>
    <message>
        <source>Normalize</source>
        <translation>قەبارەی ئاسایی</translation>
    </message>
    <message>
        <source>Full Screen</source>
        <translation>پڕ بە شاشە</translation>
    </message>
    <message>
        <source>Exit</source>
        <translation>دەرچوون</translation>
    </message>
</context>
<context>
    <name>WMain</name>
    <message>
        <source>Toggle Sidebar</source>
        <translation>پیشاندان یان شاردنەوەی شریتی لاتەنیشت</translation>
    </message>
    <message>
        <source>No Sound Device.</source>
        <translation>ئامێری دەنگ نییە: ڤیدیۆکە بێ دەنگ پیشان دەدرێت.</translation>
    </message>
    <message>
        <source>Player</source>
        <translation>لێدەر</translation>
    </message>
</context>
<context>
    <name>WFoot</name>
    <message>
        <source>Play/Pause</source>
        <translation>لێدان/وەستاندن</translation>
    </message>
    <message>
        <source>Open Sidebar</source>
        <translation>کردنەوەی شریتی لاتەنیشت</translation>
    </message>
    <message>
        <source>Captions</source>
        <translation>ژێرنووس</translation>
    </message>
    <message>
        <source>Position</source>
        <translation>شوێنی لێدان</translation>
    </message>
    <message>
        <source>%1 of %2</source>
        <translation>%1 لە %2</translation>
    </message>
</context>
<context>
    <name>Captions</name>
    <message>
        <source>Captions Off</source>
        <translation>بێ ژێرنووس</translation>
    </message>
    <message>
        <source>Track %1</source>
        <translation>ژێرنووسی %1</translation>
    </message>
</context>
<context>
    <name>WGain</name>
    <message>
        <source>Mute/Unmute</source>
        <translation>بێدەنگکردن/دەنگدانەوە</translation>
    </message>
    <message>
        <source>Volume</source>
        <translation>بەرزی دەنگ</translation>
    </message>
</context>
<context>
    <name>WRate</name>
    <message>
        <source>Rate</source>
        <translation>خێرایی لێدان</translation>
    </message>
</context>
<context>
    <name>WPane</name>
    <message>
        <source>Back to Courses</source>
        <translation>گەڕانەوە بۆ خولەکان</translation>
    </message>
</context>
<context>
    <name>WSPane</name>
    <message>
        <source>Search</source>
        <translation>گەڕان</translation>
    </message>
    <message>
        <source>Close Search</source>
        <translation>داخستنی گەڕان</translation>
    </message>
</context>
<context>
    <name>WMedia</name>
    <message>
        <source>Add to Download List</source>
        <translation>زیادکردن بۆ لیستی داگرتن</translation>
    </message>
    <message>
        <source>Delete File</source>
        <translation>سڕینەوەی فایل</translation>
    </message>
    <message>
        <source>Cancel</source>
        <translation>هەڵوەشاندنەوە</translation>
    </message>
    <message numerus="yes">
        <source>Delete %1 File?</source>
        <translation>
            <numerusform>دڵنیایت دەتەوێت %n فایلی %1 بسڕیتەوە؟</numerusform>
            <numerusform>دڵنیایت دەتەوێت %n فایلی %1 بسڕیتەوە؟</numerusform>
        </translation>
    </message>
</context>
<context>
    <name>WContent</name>
    <message>
        <source>Video</source>
        <translation>ڤیدیۆ</translation>
    </message>
    <message>
        <source>Audio</source>
        <translation>دەنگ</translation>
    </message>
    <message>
        <source>Text</source>
        <translation>دەق</translation>
    </message>
    <message>
        <source>Exam</source>
        <translation>تاقیکردنەوە</translation>
    </message>
</context>
<context>
    <name>MExam</name>
    <message>
        <source>Start Exam</source>
        <translation>دەستپێکردنی تاقیکردنەوە</translation>
    </message>
    <message>
        <source>End Exam</source>
        <translation>کۆتاییهێنان بە تاقیکردنەوە</translation>
    </message>
    <message>
        <source>Exam Passed</source>
        <translation>دەرچوو</translation>
    </message>
    <message>
        <source>Exam Preq</source>
        <translation>پێویستە بۆ وانەکانی دواتر</translation>
    </message>
    <message>
        <source>Exam Mark %1</source>
        <translation>کەمترین ڕێژەی وەڵامی دروست: %1٪</translation>
    </message>
    <message>
        <source>Exam Minutes %1</source>
        <translation>ماوەی تاقیکردنەوە: %1 خولەک</translation>
    </message>
    <message>
        <source>Exam Retake %1</source>
        <translation>دووبارەکردنەوە دوای: %1</translation>
    </message>
    <message>
        <source>Wait Minutes %1</source>
        <translation>%1 خولەک</translation>
    </message>
    <message>
        <source>Wait Hours %1</source>
        <translation>%1 کاتژمێر</translation>
    </message>
    <message>
        <source>Wait Days %1</source>
        <translation>%1 ڕۆژ</translation>
    </message>
    <message>
        <source>Exam Net.</source>
        <translation>پەیوەندی بە ڕاژەکارەوە نەکرا.</translation>
    </message>
    <message>
        <source>Exam Time Over.</source>
        <translation>کاتی تاقیکردنەوە تەواو بوو.</translation>
    </message>
    <message>
        <source>Exam Retake In %1</source>
        <translation>دەتوانیت دوای ئەم ماوەیە دووبارە تاقیکردنەوە بکەیتەوە: %1</translation>
    </message>
    <message>
        <source>Exam Passed %1 %2.</source>
        <translation>وەڵامی دروستت دایەوە بۆ %1 لە %2 پرسیار، کەمترین نمرەت بەدەست هێنا.</translation>
    </message>
    <message>
        <source>Exam Failed %1 %2.</source>
        <translation>وەڵامی دروستت دایەوە بۆ %1 لە %2 پرسیار، کەمترین نمرەت بەدەست نەهێنا.</translation>
    </message>
</context>
<context>
    <name>SCourses</name>
    <message>
        <source>Courses List</source>
        <translation>لیستی خولەکان</translation>
    </message>
    <message>
        <source>Scheduled Downloads</source>
        <translation>داگرتنە خشتەکراوەکان</translation>
    </message>
    <message>
        <source>Settings</source>
        <translation>ڕێکخستنەکان</translation>
    </message>
    <message>
        <source>Add Course</source>
        <translation>زیادکردنی خول</translation>
    </message>
</context>
<context>
    <name>SWelcome</name>
    <message>
        <source>Courses List</source>
        <translation>لیستی خولەکان</translation>
    </message>
    <message>
        <source>Scheduled Downloads</source>
        <translation>داگرتنە خشتەکراوەکان</translation>
    </message>
    <message>
        <source>Settings</source>
        <translation>ڕێکخستنەکان</translation>
    </message>
    <message>
        <source>Welcome.</source>
        <translation>بەخێربێیت</translation>
    </message>
    <message>
        <source>Welcome Help.</source>
        <translation>کتێبخانەکەت هێشتا هیچ خولێکی تێدا نییە. بۆ زیادکردنی خولێک، کۆدی چالاککردن لە پەڕەی وێبی خولەکەوە لە خانەی خوارەوە بنووسە، یان بەستەری چالاککردنی خولەکە بکەرەوە.</translation>
    </message>
</context>
<context>
    <name>WCourse</name>
    <message>
        <source>Support Page</source>
        <translation>پەڕەی پشتگیری پاکێج</translation>
    </message>
    <message>
        <source>Download Page</source>
        <translation>پەڕەی داگرتن</translation>
    </message>
    <message>
        <source>Show Storage Location</source>
        <translation>پیشاندانی شوێنی هەڵگرتن</translation>
    </message>
    <message>
        <source>Change Storage Location</source>
        <translation>گۆڕینی شوێنی هەڵگرتن</translation>
    </message>
    <message>
        <source>Choose New Location</source>
        <translation>شوێنێکی نوێ هەڵبژێرە</translation>
    </message>
    <message>
        <source>Copy</source>
        <translation>لەبەرگرتنەوە</translation>
    </message>
    <message>
        <source>Delete Files</source>
        <translation>سڕینەوەی فایلەکان</translation>
    </message>
    <message numerus="yes">
        <source>Delete %1 Files?</source>
        <translation>
            <numerusform>دڵنیایت دەتەوێت %n فایلی %1 بسڕیتەوە؟</numerusform>
            <numerusform>دڵنیایت دەتەوێت %n فایلی %1 بسڕیتەوە؟</numerusform>
        </translation>
    </message>
    <message>
        <source>Delete Course</source>
        <translation>سڕینەوەی خول</translation>
    </message>
    <message>
        <source>Delete %1 Course?</source>
        <translation>سڕینەوەی خولەکە فایلەکانی ناسڕێتەوە. دڵنیایت دەتەوێت %1 بسڕیتەوە؟</translation>
    </message>
    <message>
        <source>Cancel</source>
        <translation>هەڵوەشاندنەوە</translation>
    </message>
    <message>
        <source>Download Course</source>
        <translation>زیادکردنی هەموو فایلەکانی خول بۆ لیستی داگرتن</translation>
    </message>
    <message>
        <source>Keep Files</source>
        <translation>فایلەکان لە شوێنی خۆیان بمێننەوە</translation>
    </message>
    <message>
        <source>Move Files</source>
        <translation>گواستنەوەی فایلەکان</translation>
    </message>
    <message>
        <source>Move %1 Files?</source>
        <translation>دەتەوێت فایلە داگیراوەکانی %1 یش بگوازرێنەوە بۆ شوێنە نوێیەکە؟</translation>
    </message>
    <message>
        <source>Move Space %1 %2.</source>
        <translation>شوێنی پێویست لەسەر %1 بۆ فایلەکان نییە: %2 مێگابایتی زیاتر پێویستە.</translation>
    </message>
</context>
<context>
    <name>SDownloads</name>
    <message>
        <source>Download List</source>
        <translation>لیستی داگرتن</translation>
    </message>
    <message>
        <source>Reset Errors</source>
        <translation>ڕێکخستنەوەی هەڵەکان</translation>
    </message>
    <message>
        <source>Pause/Download</source>
        <translation>وەستاندن/داگرتن</translation>
    </message>
    <message>
        <source>Downloads Help</source>
        <translation>یارمەتی داگرتن</translation>
    </message>
    <message>
        <source>Downloads Empty.</source>
        <translation>&lt;b&gt;هیچ فایلێک بۆ لیستی داگرتن زیاد نەکراوە.&lt;/b&gt;&lt;br&gt;بۆ زیادکردنی فایلێک بۆ لیستی داگرتن، کلیکی ڕاستی لەسەر بکە و «زیادکردن بۆ لیستی داگرتن» هەڵبژێرە.</translation>
    </message>
    <message>
        <source>Downloads Off.</source>
        <translation>&lt;b&gt;داگرتنی خشتەکراو ناچالاکە.&lt;/b&gt;&lt;br&gt;بۆ چالاککردنی داگرتنی خشتەکراو، کاتی دەستپێک و کۆتایی داگرتن لە ڕێکخستنەکانی بەرنامەکەدا دیاری بکە.</translation>
    </message>
    <message>
        <source>Paused.</source>
        <translation>ڕاگیراوە</translation>
    </message>
    <message>
        <source>Starts At %1.</source>
        <translation>لە کاتژمێر %1 دەست پێدەکات</translation>
    </message>
</context>
<context>
    <name>WDownload</name>
    <message>
        <source>Delete</source>
        <translation>سڕینەوە لە لیستی داگرتن</translation>
    </message>
    <message>
        <source>File Space.</source>
        <translation>شوێنی پێویست لەسەر دیسک نەبوو بۆ پاشەکەوتکردنی فایلەکە.</translation>
    </message>
    <message>
        <source>File Open %1.</source>
        <translation>لە کاتی کردنەوەی فایلەکەدا هەڵەی %1 ڕوویدا.</translation>
    </message>
    <message>
        <source>File Write %1.</source>
        <translation>لە کاتی نووسینی فایلەکەدا هەڵەی %1 ڕوویدا.</translation>
    </message>
    <message>
        <source>DL Expired.</source>
        <translation>داگرتن بۆ ئەم هەژمارە سنووردار کراوە. بۆ زانیاری زیاتر پەیوەندی بە پشتگیرییەوە بکە.</translation>
    </message>
    <message>
        <source>DL Limited.</source>
        <translation>ناتوانیت بگەیت بەم بابەتە بەهۆی یەکێک لەم هۆکارانە: تێنەپەڕاندنی تاقیکردنەوەی پێشمەرج، نەدانی قیستەکان یان... بۆ زانیاری زیاتر پەیوەندی بە پشتگیرییەوە بکە.</translation>
    </message>
    <message>
        <source>DL Missing.</source>
        <translation>خولی ئەم فایلە چیتر لە کتێبخانەکەدا نییە.</translation>
    </message>
    <message>
        <source>File Version.</source>
        <translation>بەشی پاشەکەوتکراوی ئەم فایلە فۆرماتێکی نەناسراوی هەیە. فایلەکە بسڕەوە و دووبارە دایبگرەوە.</translation>
    </message>
    <message>
        <source>DL Short %1 %2.</source>
        <translation>ڕاژەکار تەنها %1 لە %2 مێگابایتی ئەم فایلەی هەیە. دوای نوێکردنەوەی خولەکە دووبارە هەوڵ بدەرەوە.</translation>
    </message>
    <message>
        <source>Low File.</source>
        <translation>کەم ئاڵۆزی</translation>
    </message>
    <message>
        <source>Size %1 %2.</source>
        <translation>%1 / %2 مێگابایت</translation>
    </message>
    <message>
        <source>Speed KB %1.</source>
        <translation>%1 کیلۆبایت/چرکە</translation>
    </message>
    <message>
        <source>Speed MB %1.</source>
        <translation>%1 مێگابایت/چرکە</translation>
    </message>
    <message>
        <source>Left S %1.</source>
        <translation>%1 چرکە</translation>
    </message>
    <message>
        <source>Left M %1.</source>
        <translation>%1 خولەک</translation>
    </message>
    <message>
        <source>Left H %1 %2.</source>
        <translation>%1 کاتژمێر و %2 خولەک</translation>
    </message>
    <message>
        <source>File Space %1 %2.</source>
        <translation>شوێنی پێویست لەسەر %1 نییە: %2 مێگابایتی زیاتر پێویستە.</translation>
    </message>
    <message>
        <source>Download Now</source>
        <translation>ئێستا دایبگرە</translation>
    </message>
</context>
<context>
    <name>Downloader</name>
    <message>
        <source>DL Failed %1 %2.</source>
        <translation>داگرتن لە %1 سەرنەکەوت: %2.</translation>
    </message>
    <message>
        <source>DL Not Stored %1 %2.</source>
        <translation>ئەم وانەیە هێشتا دانەگیراوە و داگرتنی لە %1 سەرنەکەوت: %2.</translation>
    </message>
</context>
<context>
    <name>NetText</name>
    <message>
        <source>Net Status %1.</source>
        <translation>ڕاژەکار بە کۆدی دۆخی HTTP %1 وەڵامی دایەوە</translation>
    </message>
    <message>
        <source>Net Cert Name.</source>
        <translation>بڕوانامەی ڕاژەکار بۆ ناوێکی تر دەرچووە</translation>
    </message>
    <message>
        <source>Net Cert Expired.</source>
        <translation>ماوەی بڕوانامەی ڕاژەکار بەسەرچووە</translation>
    </message>
    <message>
        <source>Net Cert Early.</source>
        <translation>بڕوانامەی ڕاژەکار هێشتا دروست نییە: بەروار و کاتژمێری کۆمپیوتەرەکە بپشکنە</translation>
    </message>
    <message>
        <source>Net Cert Untrusted.</source>
        <translation>بڕوانامەی ڕاژەکار جێی متمانە نییە</translation>
    </message>
    <message>
        <source>Net Refused.</source>
        <translation>ڕاژەکار پەیوەندییەکەی ڕەتکردەوە</translation>
    </message>
    <message>
        <source>Net No Host.</source>
        <translation>ناوی ڕاژەکار نەدۆزرایەوە</translation>
    </message>
    <message>
        <source>Net Timeout.</source>
        <translation>ڕاژەکار لە کاتی خۆیدا وەڵامی نەدایەوە</translation>
    </message>
    <message>
        <source>Net Closed.</source>
        <translation>ڕاژەکار پەیوەندییەکەی داخست</translation>
    </message>
    <message>
        <source>Net Offline.</source>
        <translation>پەیوەندی تۆڕ نییە</translation>
    </message>
    <message>
        <source>Net Other %1.</source>
        <translation>هەڵەی تۆڕ %1</translation>
    </message>
</context>
<context>
    <name>SSettings</name>
    <message>
        <source>Settings</source>
        <translation>ڕێکخستنەکان</translation>
    </message>
    <message>
        <source>Settings Help</source>
        <translation>یارمەتی ڕێکخستنەکان</translation>
    </message>
    <message>
        <source>General Settings</source>
        <translation>ڕێکخستنە گشتییەکان</translation>
    </message>
    <message>
        <source>Language</source>
        <translation>زمان</translation>
    </message>
    <message>
        <source>Continue Playback</source>
        <translation>بەردەوامبوونی لێدان لە شوێنی پێشوو لە کاتی دەستپێکردنی ڤیدیۆ</translation>
    </message>
    <message>
        <source>Pause on Focus Lost</source>
        <translation>وەستاندن و بەردەوامبوون لەگەڵ چالاکبوونی پەنجەرە</translation>
    </message>
    <message>
        <source>Night Download</source>
        <translation>داگرتنی شەوانە</translation>
    </message>
    <message>
        <source>From</source>
        <translation>لە</translation>
    </message>
    <message>
        <source>Till</source>
        <translation>تا</translation>
    </message>
    <message>
        <source>Dl Warn.</source>
        <translation>بەرنامەکە دەبێت لەم ماوەیەدا کراوە بێت.</translation>
    </message>
    <message>
        <source>Network Settings</source>
        <translation>ڕێکخستنەکانی تۆڕ</translation>
    </message>
    <message>
        <source>Buffer</source>
        <translation>بافەر</translation>
    </message>
    <message>
        <source>Download Low Complexity File</source>
        <translation>داگرتنی فایلی سووکتر (کەم ئاڵۆزی)</translation>
    </message>
    <message>
        <source>Video Settings</source>
        <translation>ڕێکخستنەکانی ڤیدیۆ</translation>
    </message>
    <message>
        <source>Render Video Using GPU</source>
        <translation>پیشاندانی ڤیدیۆ بە پرۆسێسەری گرافیک</translation>
    </message>
    <message>
        <source>Quality</source>
        <translation>کوالیتی</translation>
    </message>
    <message>
        <source>High</source>
        <translation>بەرز</translation>
    </message>
    <message>
        <source>Medium</source>
        <translation>مامناوەند</translation>
    </message>
    <message>
        <source>Low</source>
        <translation>نزم</translation>
    </message>
    <message>
        <source>Audio Settings</source>
        <translation>ڕێکخستنەکانی دەنگ</translation>
    </message>
    <message>
        <source>Device</source>
        <translation>دەرچوونی دەنگ</translation>
    </message>
    <message>
        <source>Sample Type</source>
        <translation>جۆری نموونە</translation>
    </message>
    <message>
        <source>Sample Rate</source>
        <translation>ڕێژەی نموونەوەرگرتن</translation>
    </message>
    <message>
        <source>Mono Audio</source>
        <translation>دەنگی مۆنۆ</translation>
    </message>
    <message>
        <source>Amplify Audio</source>
        <translation>بەهێزکردنی دەنگ</translation>
    </message>
    <message>
        <source>Log Folder</source>
        <translation>کردنەوەی بوخچەی تۆماری بەرنامە</translation>
    </message>
    <message>
        <source>Reset Database</source>
        <translation>ڕێکخستنەوەی بنکەدراوەی بەرنامە</translation>
    </message>
    <message>
        <source>Reset Database?</source>
        <translation>بەرنامەکە ڕێکبخرێتەوە؟ هەموو خولەکان لە کتێبخانەکە لادەبرێن، بەڵام فایلەکانیان لەسەر دیسک دەمێننەوە.</translation>
    </message>
    <message>
        <source>Cancel</source>
        <translation>هەڵوەشاندنەوە</translation>
    </message>
    <message>
        <source>Later</source>
        <translation>دواتر</translation>
    </message>
    <message>
        <source>Restart</source>
        <translation>دەستپێکردنەوە</translation>
    </message>
    <message>
        <source>Language Change Restart.</source>
        <translation>زمانە نوێیەکە دوای دەستپێکردنەوەی بەرنامەکە بەکاردەهێنرێت.</translation>
    </message>
</context>
<context>
    <name>SCourse</name>
    <message>
        <source>Offline Notice.</source>
        <translation>دەرهێڵ: خولە پاشەکەوتکراوەکە پیشان دەدرێت</translation>
    </message>
    <message>
        <source>Close Notice</source>
        <translation>داخستنی ئاگاداری</translation>
    </message>
</context>
<context>
    <name>WCode</name>
    <message>
        <source>Activation Code</source>
        <translation>کۆدی چالاککردن</translation>
    </message>
    <message>
        <source>Add Course</source>
        <translation>زیادکردنی خول</translation>
    </message>
</context>
<context>
    <name>WSegment</name>
    <message>
        <source>Download Segment</source>
        <translation>زیادکردنی ئەم بەشە بۆ لیستی داگرتن</translation>
    </message>
</context>
<context>
    <name>CourseMove</name>
    <message>
        <source>Moving Files %1.</source>
        <translation>گواستنەوەی فایلەکانی خول بۆ %1 …</translation>
    </message>
    <message>
        <source>Cancel</source>
        <translation>هەڵوەشاندنەوە</translation>
    </message>
    <message>
        <source>Move Failed %1.</source>
        <translation>نەتوانرا فایلەکان بگوازرێنەوە (%1). خولەکە هێشتا شوێنە کۆنەکەی بەکاردەهێنێت.</translation>
    </message>
</context>
</TS>
