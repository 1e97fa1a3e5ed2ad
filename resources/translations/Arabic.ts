<?xml version="1.0" encoding="utf-8"?>
<!DOCTYPE TS>
<TS version="2.1" language="ar" sourcelanguage="en_US">
<context>
    <name>QObject</name>
    <message>
        <source>Language Name</source>
        <translation>العربية</translation>
    </message>
    <message>
        <source>direction</source>
        <translation>rtl</translation>
    </message>
    <message>
        <source>Close APP</source>
        <translation>إغلاق البرنامج</translation>
    </message>
    <message>
        <source>DbErr.</source>
        <translation>تعذّر فتح قاعدة بيانات البرنامج. تأكد من أن البرنامج يستطيع الكتابة في مجلد بياناته، ثم شغّله مرة أخرى.</translation>
    </message>
    <message>
        <source>DbBusy %1.</source>
        <translation>برنامج آخر يستخدم مكتبتك (%1)؛ أغلقه ثم حاول مرة أخرى.</translation>
    </message>
</context>
<context>
    <name>Win</name>
    <message>
        <source>Reset APP</source>
        <translation>إعادة ضبط البرنامج</translation>
    </message>
    <message>
        <source>DB %1 Error.</source>
        <translation>حدث الخطأ %1 في قاعدة البيانات.</translation>
    </message>
    <message>
        <source>Exam Active.</source>
        <translation>لم ينتهِ الاختبار بعد.</translation>
    </message>
    <message>
        <source>Rate Computation.</source>
        <translation>زيادة سرعة التشغيل تزيد حمل المعالجة بالنسبة نفسها، وقد تسبب تقطّع التشغيل في الأجهزة ذات المعالج الضعيف.</translation>
    </message>
    <message>
        <source>Understand</source>
        <translation>فهمت</translation>
    </message>
    <message>
        <source>Code Invalid.</source>
        <translation>رمز التفعيل هذا غير صالح.</translation>
    </message>
    <message>
        <source>Code Unknown.</source>
        <translation>لا توجد دورة برمز التفعيل هذا.</translation>
    </message>
    <message>
        <source>Code Failed %1.</source>
        <translation>تعذّرت إضافة الدورة (الخطأ %1).</translation>
    </message>
    <message>
        <source>DB Kept %1.</source>
        <translation>عند إعادة الضبط تُحفظ قاعدة البيانات القديمة نسخةً مؤرّخةً في %1.</translation>
    </message>
    <message>
        <source>DB Write.</source>
        <translation>لا يستطيع البرنامج الحفظ في ملف قاعدة بياناته، لذا لن يُحفظ ما تفعله الآن (المواضع والإعدادات والتنزيلات والنتائج). حرّر بعض المساحة على القرص أو اجعل هذا الملف قابلاً للكتابة:</translation>
    </message>
</context>
<context>
    <name>WDialog</name>
    <message>
        <source>Close</source>
        <translation>إغلاق</translation>
    </message>
</context>
<context>
    <name>MError</name>
    <message>
        <source>App UpNew.</source>
        <translation>يتوفر إصدار جديد من التطبيق.</translation>
    </message>
    <message>
        <source>App UpReq.</source>
        <translation>لم يعد هذا الإصدار من التطبيق مدعوماً، يرجى تنزيل الإصدار الجديد وتثبيته.</translation>
    </message>
    <message>
        <source>App DL</source>
        <translation>تنزيل الإصدار الجديد</translation>
    </message>
    <message>
        <source>App Net %1.</source>
        <translation>حدث خطأ الشبكة %1 أثناء الاتصال بالخادم.</translation>
    </message>
    <message>
        <source>App Net Reason %1.</source>
        <translation>تعذّر الاتصال بخادم الدورة: %1.</translation>
    </message>
    <message>
        <source>Net Help</source>
        <translation>مساعدة أخطاء الشبكة</translation>
    </message>
    <message>
        <source>App Aduio %1.</source>
        <translation>الخطأ %1 في تشغيل الصوت.</translation>
    </message>
    <message>
        <source>App Exam.</source>
        <translation>لم تجتز الاختبار المطلوب مسبقاً لهذا الجزء.</translation>
    </message>
    <message>
        <source>File Open %1.</source>
        <translation>حدث الخطأ %1 أثناء فتح الملف.</translation>
    </message>
    <message>
        <source>File Read %1.</source>
        <translation>حدث الخطأ %1 أثناء قراءة الملف.</translation>
    </message>
    <message>
        <source>File Write %1.</source>
        <translation>حدث الخطأ %1 أثناء كتابة الملف.</translation>
    </message>
    <message>
        <source>File Space %1 &lt; %2.</source>
        <translation>حرّر ما لا يقل عن %2 ميغابايت من المساحة على القرص %1.</translation>
    </message>
    <message>
        <source>File Parse.</source>
        <translation>حدث خطأ أثناء معالجة الملف، وإذا تكرر ذلك فاحذف الملف ونزّله مرة أخرى.</translation>
    </message>
    <message>
        <source>File Damaged.</source>
        <translation>الملف الذي تم تنزيله تالف. نزّله مرة أخرى لتشغيله.</translation>
    </message>
    <message>
        <source>DL Unknown.</source>
        <translation>لم يُرفع هذا الملف أو أزاله الناشر من الخادم.</translation>
    </message>
    <message>
        <source>DL UpReq.</source>
        <translation>يتطلب تشغيل هذا الملف إصداراً أحدث من التطبيق.</translation>
    </message>
    <message>
        <source>DL Incomplete.</source>
        <translation>لم يكتمل رفع هذا الملف بعد.</translation>
    </message>
    <message>
        <source>DL Expired.</source>
        <translation>التنزيلات محدودة لهذا الحساب. تواصل مع الدعم لمزيد من المعلومات.</translation>
    </message>
    <message>
        <source>DL Limited.</source>
        <translation>لا يمكن الوصول إلى هذا المحتوى لأحد الأسباب التالية: عدم اجتياز الاختبار المطلوب مسبقاً، أو عدم دفع الأقساط، أو غير ذلك... تواصل مع الدعم لمزيد من المعلومات.</translation>
    </message>
    <message>
        <source>App Play %1.</source>
        <translation>حدث الخطأ %1 أثناء تشغيل الملف.</translation>
    </message>
    <message>
        <source>Unknown Error %1-%2.</source>
        <translation>حدث خطأ غير معروف %1-%2.</translation>
    </message>
    <message>
        <source>Err Help</source>
        <translation>مساعدة الخطأ</translation>
    </message>
    <message>
        <source>Retry</source>
        <translation>إعادة المحاولة</translation>
    </message>
    <message>
        <source>Redownload</source>
        <translation>إعادة التنزيل</translation>
    </message>
    <message>
        <source>Go to Exam</source>
        <translation>الانتقال إلى الاختبار</translation>
    </message>
    <message>
        <source>Support</source>
        <translation>دعم الحزمة</translation>
    </message>
    <message>
        <source>Course Ended.</source>
        <translation>انتهى وصولك إلى هذا المقرر. تواصل مع الدعم لمزيد من المعلومات.</translation>
    </message>
    <message>
        <source>Course Gone.</source>
        <translation>لم يعد هذا المقرر موجودًا على الخادم.</translation>
    </message>
    <message>
        <source>Course Unread.</source>
        <translation>تعذّرت قراءة هذه الدورة من المكتبة. اخترها مرة أخرى من قائمة الدورات أو أضفها مجددًا برمز التفعيل.</translation>
    </message>
</context>
<context>
    <name>MLoad</name>
    <message>
        <source>Network Help</source>
        <translation>مساعدة الشبكة</translation>
    </message>
</context>
<context>
    <name>WHead</name>
    <message>
        <source>Always on Top</source>
        <translation>دائماً في المقدمة</translation>
    </message>
    <message>
        <source>Minimize</source>
        <translation>تصغير</translation>
    </message>
    <message>
        <source>Maximize</source>
        <translation>تكبير</translation>
    </message>
    <message>
        <source>Normalize</source>
        <translation>الحجم العادي</translation>
    </message>
    <message>
        <source>Full Screen</source>
        <translation>ملء الشاشة</translation>
    </message>
    <message>
        <source>Exit</source>
        <translation>خروج</translation>
    </message>
</context>
<context>
    <name>WMain</name>
    <message>
        <source>Toggle Sidebar</source>
        <translation>إظهار الشريط الجانبي أو إخفاؤه</translation>
    </message>
    <message>
        <source>No Sound Device.</source>
        <translation>لا يوجد جهاز صوت: يُعرض الفيديو بدون صوت.</translation>
    </message>
    <message>
        <source>Player</source>
        <translation>المشغّل</translation>
    </message>
</context>
<context>
    <name>WFoot</name>
    <message>
        <source>Play/Pause</source>
        <translation>تشغيل/إيقاف مؤقت</translation>
    </message>
    <message>
        <source>Open Sidebar</source>
        <translation>فتح الشريط الجانبي</translation>
    </message>
    <message>
        <source>Captions</source>
        <translation>الترجمة النصية</translation>
    </message>
    <message>
        <source>Position</source>
        <translation>موضع التشغيل</translation>
    </message>
    <message>
        <source>%1 of %2</source>
        <translation>%1 من %2</translation>
    </message>
</context>
<context>
    <name>Captions</name>
    <message>
        <source>Captions Off</source>
        <translation>إيقاف الترجمة النصية</translation>
    </message>
    <message>
        <source>Track %1</source>
        <translation>المسار %1</translation>
    </message>
</context>
<context>
    <name>WGain</name>
    <message>
        <source>Mute/Unmute</source>
        <translation>كتم/إلغاء كتم الصوت</translation>
    </message>
    <message>
        <source>Volume</source>
        <translation>مستوى الصوت</translation>
    </message>
</context>
<context>
    <name>WRate</name>
    <message>
        <source>Rate</source>
        <translation>سرعة التشغيل</translation>
    </message>
</context>
<context>
    <name>WPane</name>
    <message>
        <source>Back to Courses</source>
        <translation>العودة إلى الدورات</translation>
    </message>
</context>
<context>
    <name>WSPane</name>
    <message>
        <source>Search</source>
        <translation>بحث</translation>
    </message>
    <message>
        <source>Close Search</source>
        <translation>إغلاق البحث</translation>
    </message>
</context>
<context>
    <name>WMedia</name>
    <message>
        <source>Add to Download List</source>
        <translation>إضافة إلى قائمة التنزيل</translation>
    </message>
    <message>
        <source>Delete File</source>
        <translation>حذف الملف</translation>
    </message>
    <message>
        <source>Cancel</source>
        <translation>إلغاء</translation>
    </message>
    <message numerus="yes">
        <source>Delete %1 File?</source>
        <translation>
            <numerusform>هل أنت متأكد من أنك تريد حذف %n ملف من ملفات %1؟</numerusform>
            <numerusform>هل أنت متأكد من أنك تريد حذف ملف واحد من ملفات %1؟</numerusform>
            <numerusform>هل أنت متأكد من أنك تريد حذف ملفين من ملفات %1؟</numerusform>
            <numerusform>هل أنت متأكد من أنك تريد حذف %n ملفات من ملفات %1؟</numerusform>
            <numerusform>هل أنت متأكد من أنك تريد حذف %n ملفًا من ملفات %1؟</numerusform>
            <numerusform>هل أنت متأكد من أنك تريد حذف %n ملف من ملفات %1؟</numerusform>
        </translation>
    </message>
</context>
<context>
    <name>WContent</name>
    <message>
        <source>Video</source>
        <translation>فيديو</translation>
    </message>
    <message>
        <source>Audio</source>
        <translation>صوت</translation>
    </message>
    <message>
        <source>Text</source>
        <translation>نص</translation>
    </message>
    <message>
        <source>Exam</source>
        <translation>اختبار</translation>
    </message>
</context>
<context>
    <name>MExam</name>
    <message>
        <source>Start Exam</source>
        <translation>بدء الاختبار</translation>
    </message>
    <message>
        <source>End Exam</source>
        <translation>إنهاء الاختبار</translation>
    </message>
    <message>
        <source>Exam Passed</source>
        <translation>تم اجتيازه</translation>
    </message>
    <message>
        <source>Exam Preq</source>
        <translation>مطلوب للدروس التالية</translation>
    </message>
    <message>
        <source>Exam Mark %1</source>
        <translation>الحد الأدنى للإجابات الصحيحة: %1٪</translation>
    </message>
    <message>
        <source>Exam Minutes %1</source>
        <translation>مدة الاختبار: %1 دقيقة</translation>
    </message>
    <message>
        <source>Exam Retake %1</source>
        <translation>إعادة الاختبار بعد: %1</translation>
    </message>
    <message>
        <source>Wait Minutes %1</source>
        <translation>%1 دقيقة</translation>
    </message>
    <message>
        <source>Wait Hours %1</source>
        <translation>%1 ساعة</translation>
    </message>
    <message>
        <source>Wait Days %1</source>
        <translation>%1 يوم</translation>
    </message>
    <message>
        <source>Exam Net.</source>
        <translation>تعذّر الاتصال بالخادم.</translation>
    </message>
    <message>
        <source>Exam Time Over.</source>
        <translation>انتهى وقت الاختبار.</translation>
    </message>
    <message>
        <source>Exam Retake In %1</source>
        <translation>يمكنك إعادة الاختبار بعد: %1</translation>
    </message>
    <message>
        <source>Exam Passed %1 %2.</source>
        <translation>أجبت إجابة صحيحة عن %1 من %2 سؤالًا، وحصلت على الحد الأدنى من الدرجة.</translation>
    </message>
    <message>
        <source>Exam Failed %1 %2.</source>
        <translation>أجبت إجابة صحيحة عن %1 من %2 سؤالًا، ولم تحصل على الحد الأدنى من الدرجة.</translation>
    </message>
</context>
<context>
    <name>SCourses</name>
    <message>
        <source>Courses List</source>
        <translation>قائمة الدورات</translation>
    </message>
    <message>
        <source>Scheduled Downloads</source>
        <translation>التنزيلات المجدولة</translation>
    </message>
    <message>
        <source>Settings</source>
        <translation>الإعدادات</translation>
    </message>
    <message>
        <source>Add Course</source>
        <translation>إضافة الدورة</translation>
    </message>
</context>
<context>
    <name>SWelcome</name>
    <message>
        <source>Courses List</source>
        <translation>قائمة الدورات</translation>
    </message>
    <message>
        <source>Scheduled Downloads</source>
        <translation>التنزيلات المجدولة</translation>
    </message>
    <message>
        <source>Settings</source>
        <translation>الإعدادات</translation>
    </message>
    <message>
        <source>Welcome.</source>
        <translation>مرحباً بك</translation>
    </message>
    <message>
        <source>Welcome Help.</source>
        <translation>لا تحتوي مكتبتك على أي دورة بعد. لإضافة دورة، أدخل رمز التفعيل من صفحة الدورة على الويب في الحقل أدناه، أو افتح رابط تفعيل الدورة.</translation>
    </message>
</context>
<context>
    <name>WCourse</name>
    <message>
        <source>Support Page</source>
        <translation>صفحة دعم الحزمة</translation>
    </message>
    <message>
        <source>Download Page</source>
        <translation>صفحة التنزيل</translation>
    </message>
    <message>
        <source>Show Storage Location</source>
        <translation>إظهار موقع التخزين</translation>
    </message>
    <message>
        <source>Change Storage Location</source>
        <translation>تغيير موقع التخزين</translation>
    </message>
    <message>
        <source>Choose New Location</source>
        <translation>اختر موقعاً جديداً</translation>
    </message>
    <message>
        <source>Copy</source>
        <translation>نسخ</translation>
    </message>
    <message>
        <source>Delete Files</source>
        <translation>حذف الملفات</translation>
    </message>
    <message numerus="yes">
        <source>Delete %1 Files?</source>
        <translation>
            <numerusform>هل أنت متأكد من أنك تريد حذف %n ملف من ملفات %1؟</numerusform>
            <numerusform>هل أنت متأكد من أنك تريد حذف ملف واحد من ملفات %1؟</numerusform>
            <numerusform>هل أنت متأكد من أنك تريد حذف ملفين من ملفات %1؟</numerusform>
            <numerusform>هل أنت متأكد من أنك تريد حذف %n ملفات من ملفات %1؟</numerusform>
            <numerusform>هل أنت متأكد من أنك تريد حذف %n ملفًا من ملفات %1؟</numerusform>
            <numerusform>هل أنت متأكد من أنك تريد حذف %n ملف من ملفات %1؟</numerusform>
        </translation>
    </message>
    <message>
        <source>Delete Course</source>
        <translation>حذف الدورة</translation>
    </message>
    <message>
        <source>Delete %1 Course?</source>
        <translation>حذف الدورة لا يحذف ملفاتها. هل أنت متأكد من أنك تريد حذف %1؟</translation>
    </message>
    <message>
        <source>Cancel</source>
        <translation>إلغاء</translation>
    </message>
    <message>
        <source>Download Course</source>
        <translation>إضافة كل ملفات الدورة إلى قائمة التنزيل</translation>
    </message>
    <message>
        <source>Keep Files</source>
        <translation>إبقاء الملفات مكانها</translation>
    </message>
    <message>
        <source>Move Files</source>
        <translation>نقل الملفات</translation>
    </message>
    <message>
        <source>Move %1 Files?</source>
        <translation>هل تريد نقل الملفات المنزّلة لـ %1 إلى الموقع الجديد أيضًا؟</translation>
    </message>
    <message>
        <source>Move Space %1 %2.</source>
        <translation>لا توجد مساحة كافية على %1 للملفات: يلزم %2 ميغابايت إضافية.</translation>
    </message>
</context>
<context>
    <name>SDownloads</name>
    <message>
        <source>Download List</source>
        <translation>قائمة التنزيل</translation>
    </message>
    <message>
        <source>Reset Errors</source>
        <translation>إعادة ضبط الأخطاء</translation>
    </message>
    <message>
        <source>Pause/Download</source>
        <translation>إيقاف مؤقت/تنزيل</translation>
    </message>
    <message>
        <source>Downloads Help</source>
        <translation>مساعدة التنزيل</translation>
    </message>
    <message>
        <source>Downloads Empty.</source>
        <translation>&lt;b&gt;لم يُضف أي ملف إلى قائمة التنزيل.&lt;/b&gt;&lt;br&gt;لإضافة ملف إلى قائمة التنزيل، انقر عليه بالزر الأيمن واختر «إضافة إلى قائمة التنزيل».</translation>
    </message>
    <message>
        <source>Downloads Off.</source>
        <translation>&lt;b&gt;التنزيل المجدول معطّل.&lt;/b&gt;&lt;br&gt;لتفعيل التنزيل المجدول، حدّد وقت بدء التنزيل ووقت انتهائه في إعدادات البرنامج.</translation>
    </message>
    <message>
        <source>Paused.</source>
        <translation>متوقف مؤقتًا</translation>
    </message>
    <message>
        <source>Starts At %1.</source>
        <translation>يبدأ الساعة %1</translation>
    </message>
</context>
<context>
    <name>WDownload</name>
    <message>
        <source>Delete</source>
        <translation>الحذف من قائمة التنزيل</translation>
    </message>
    <message>
        <source>File Space.</source>
        <translation>لم تكن هناك مساحة كافية على القرص لحفظ الملف.</translation>
    </message>
    <message>
        <source>File Open %1.</source>
        <translation>حدث الخطأ %1 أثناء فتح الملف.</translation>
    </message>
    <message>
        <source>File Write %1.</source>
        <translation>حدث الخطأ %1 أثناء كتابة الملف.</translation>
    </message>
    <message>
        <source>DL Expired.</source>
        <translation>التنزيلات محدودة لهذا الحساب. تواصل مع الدعم لمزيد من المعلومات.</translation>
    </message>
    <message>
        <source>DL Limited.</source>
        <translation>لا يمكن الوصول إلى هذا المحتوى لأحد الأسباب التالية: عدم اجتياز الاختبار المطلوب مسبقاً، أو عدم دفع الأقساط، أو غير ذلك... تواصل مع الدعم لمزيد من المعلومات.</translation>
    </message>
    <message>
        <source>DL Missing.</source>
        <translation>لم تعد دورة هذا الملف موجودة في المكتبة.</translation>
    </message>
    <message>
        <source>File Version.</source>
        <translation>الجزء المحفوظ من هذا الملف بتنسيق غير معروف. احذف الملف ونزّله مرة أخرى.</translation>
    </message>
    <message>
        <source>DL Short %1 %2.</source>
        <translation>لا يملك الخادم سوى %1 من %2 ميغابايت من هذا الملف. حاول مرة أخرى بعد تحديث الدورة.</translation>
    </message>
    <message>
        <source>Low File.</source>
        <translation>منخفض التعقيد</translation>
    </message>
    <message>
        <source>Size %1 %2.</source>
        <translation>%1 / %2 ميغابايت</translation>
    </message>
    <message>
        <source>Speed KB %1.</source>
        <translation>%1 كيلوبايت/ث</translation>
    </message>
    <message>
        <source>Speed MB %1.</source>
        <translation>%1 ميغابايت/ث</translation>
    </message>
    <message>
        <source>Left S %1.</source>
        <translation>%1 ث</translation>
    </message>
    <message>
        <source>Left M %1.</source>
        <translation>%1 دقيقة</translation>
    </message>
    <message>
        <source>Left H %1 %2.</source>
        <translation>%1 ساعة و%2 دقيقة</translation>
    </message>
    <message>
        <source>File Space %1 %2.</source>
        <translation>لا توجد مساحة كافية على %1: يلزم %2 ميغابايت إضافية.</translation>
    </message>
    <message>
        <source>Download Now</source>
        <translation>التنزيل الآن</translation>
    </message>
</context>
<context>
    <name>Downloader</name>
    <message>
        <source>DL Failed %1 %2.</source>
        <translation>فشل التنزيل من %1: %2.</translation>
    </message>
    <message>
        <source>DL Not Stored %1 %2.</source>
        <translation>لم يُنزَّل هذا الدرس بعد، وفشل تنزيله من %1: %2.</translation>
    </message>
</context>
<context>
    <name>NetText</name>
    <message>
        <source>Net Status %1.</source>
        <translation>ردّ الخادم برمز حالة HTTP %1</translation>
    </message>
    <message>
        <source>Net Cert Name.</source>
        <translation>شهادة الخادم صادرة لاسم آخر</translation>
    </message>
    <message>
        <source>Net Cert Expired.</source>
        <translation>انتهت صلاحية شهادة الخادم</translation>
    </message>
    <message>
        <source>Net Cert Early.</source>
        <translation>شهادة الخادم غير صالحة بعد: تحقق من تاريخ الحاسوب وساعته</translation>
    </message>
    <message>
        <source>Net Cert Untrusted.</source>
        <translation>شهادة الخادم غير موثوقة</translation>
    </message>
    <message>
        <source>Net Refused.</source>
        <translation>رفض الخادم الاتصال</translation>
    </message>
    <message>
        <source>Net No Host.</source>
        <translation>تعذّر العثور على اسم الخادم</translation>
    </message>
    <message>
        <source>Net Timeout.</source>
        <translation>لم يستجب الخادم في الوقت المحدد</translation>
    </message>
    <message>
        <source>Net Closed.</source>
        <translation>أغلق الخادم الاتصال</translation>
    </message>
    <message>
        <source>Net Offline.</source>
        <translation>لا يوجد اتصال بالشبكة</translation>
    </message>
    <message>
        <source>Net Other %1.</source>
        <translation>خطأ في الشبكة %1</translation>
    </message>
</context>
<context>
    <name>SSettings</name>
    <message>
        <source>Settings</source>
        <translation>الإعدادات</translation>
    </message>
    <message>
        <source>Settings Help</source>
        <translation>مساعدة الإعدادات</translation>
    </message>
    <message>
        <source>General Settings</source>
        <translation>الإعدادات العامة</translation>
    </message>
    <message>
        <source>Language</source>
        <translation>اللغة</translation>
    </message>
    <message>
        <source>Continue Playback</source>
        <translation>متابعة التشغيل من الموضع السابق عند بدء الفيديو</translation>
    </message>
    <message>
        <source>Pause on Focus Lost</source>
        <translation>الإيقاف المؤقت والاستئناف مع تركيز النافذة</translation>
    </message>
    <message>
        <source>Night Download</source>
        <translation>التنزيل الليلي</translation>
    </message>
    <message>
        <source>From</source>
        <translation>من</translation>
    </message>
    <message>
        <source>Till</source>
        <translation>حتى</translation>
    </message>
    <message>
        <source>Dl Warn.</source>
        <translation>يجب أن يبقى التطبيق مفتوحاً خلال هذه الفترة.</translation>
    </message>
    <message>
        <source>Network Settings</source>
        <translation>إعدادات الشبكة</translation>
    </message>
    <message>
        <source>Buffer</source>
        <translation>التخزين المؤقت</translation>
    </message>
    <message>
        <source>Download Low Complexity File</source>
        <translation>تنزيل الملف منخفض التعقيد</translation>
    </message>
    <message>
        <source>Video Settings</source>
        <translation>إعدادات الفيديو</translation>
    </message>
    <message>
        <source>Render Video Using GPU</source>
        <translation>عرض الفيديو باستخدام معالج الرسوميات</translation>
    </message>
    <message>
        <source>Quality</source>
        <translation>الجودة</translation>
    </message>
    <message>
        <source>High</source>
        <translation>عالية</translation>
    </message>
    <message>
        <source>Medium</source>
        <translation>متوسطة</translation>
    </message>
    <message>
        <source>Low</source>
        <translation>منخفضة</translation>
    </message>
    <message>
        <source>Audio Settings</source>
        <translation>إعدادات الصوت</translation>
    </message>
    <message>
        <source>Device</source>
        <translation>المخرج</translation>
    </message>
    <message>
        <source>Sample Type</source>
        <translation>نوع العينة</translation>
    </message>
    <message>
        <source>Sample Rate</source>
        <translation>معدل العينات</translation>
    </message>
    <message>
        <source>Mono Audio</source>
        <translation>صوت أحادي</translation>
    </message>
    <message>
        <source>Amplify Audio</source>
        <translation>تضخيم الصوت</translation>
    </message>
    <message>
        <source>Log Folder</source>
        <translation>فتح مجلد سجل التطبيق</translation>
    </message>
    <message>
        <source>Reset Database</source>
        <translation>إعادة ضبط قاعدة بيانات التطبيق</translation>
    </message>
    <message>
        <source>Reset Database?</source>
        <translation>هل تريد إعادة ضبط البرنامج؟ ستُزال جميع الدورات من المكتبة، بينما تبقى ملفاتها على القرص.</translation>
    </message>
    <message>
        <source>Cancel</source>
        <translation>إلغاء</translation>
    </message>
    <message>
        <source>Later</source>
        <translation>لاحقاً</translation>
    </message>
    <message>
        <source>Restart</source>
        <translation>إعادة التشغيل</translation>
    </message>
    <message>
        <source>Language Change Restart.</source>
        <translation>ستُستخدم اللغة الجديدة بعد إعادة تشغيل البرنامج.</translation>
    </message>
</context>
<context>
    <name>SCourse</name>
    <message>
        <source>Offline Notice.</source>
        <translation>غير متصل: يُعرض المقرر المحفوظ</translation>
    </message>
    <message>
        <source>Close Notice</source>
        <translation>إغلاق التنبيه</translation>
    </message>
</context>
<context>
    <name>WCode</name>
    <message>
        <source>Activation Code</source>
        <translation>رمز التفعيل</translation>
    </message>
    <message>
        <source>Add Course</source>
        <translation>إضافة الدورة</translation>
    </message>
</context>
<context>
    <name>WSegment</name>
    <message>
        <source>Download Segment</source>
        <translation>إضافة هذا القسم إلى قائمة التنزيل</translation>
    </message>
</context>
<context>
    <name>CourseMove</name>
    <message>
        <source>Moving Files %1.</source>
        <translation>جارٍ نقل ملفات الدورة إلى %1 …</translation>
    </message>
    <message>
        <source>Cancel</source>
        <translation>إلغاء</translation>
    </message>
    <message>
        <source>Move Failed %1.</source>
        <translation>تعذّر نقل الملفات (%1). لا تزال الدورة تستخدم موقعها السابق.</translation>
    </message>
</context>
</TS>
