<?xml version="1.0" encoding="utf-8"?>
<!DOCTYPE TS>
<TS version="2.1" language="en" sourcelanguage="zh_CN">
<context>
    <name>CommandButtons</name>
    <message>
        <source>系统提示</source>
        <translation>System notice</translation>
    </message>
    <message>
        <source>偏移地址超出范围,请设置0-65500之间</source>
        <translation>Offset address out of range, set it between 0 and 65500</translation>
    </message>
</context>
<context>
    <name>CommandListPanel</name>
    <message>
        <source>间隔“%1”无效：隔须为1到65535之间的整数毫秒，命令未执行</source>
        <translation>Gap “%1” is invalid: the gap must be a whole number of milliseconds from 1 to 65535; no command was run</translation>
    </message>
    <message>
        <source>txt文件(*.txt);;所有文件(*.*)</source>
        <translation>Text files (*.txt);;All files (*.*)</translation>
    </message>
    <message>
        <source>文件名无效,请重新打开!</source>
        <translation>Invalid file name, please open again!</translation>
    </message>
    <message>
        <source>保存文件</source>
        <translation>Save file</translation>
    </message>
    <message>
        <source>TXT文件(*.TXT);;所有文件(*.*)</source>
        <translation>TXT files (*.TXT);;All files (*.*)</translation>
    </message>
    <message>
        <source>文件保存</source>
        <translation>Save file</translation>
    </message>
    <message>
        <source>是否覆盖文件？</source>
        <translation>Overwrite the file?</translation>
    </message>
</context>
<context>
    <name>Workbench</name>
    <message>
        <source>查地址</source>
        <translation>Query address</translation>
    </message>
    <message>
        <source>握手</source>
        <translation>Handshake</translation>
    </message>
    <message>
        <source>查波特率</source>
        <translation>Query baud</translation>
    </message>
    <message>
        <source>改地址</source>
        <translation>Set address</translation>
    </message>
    <message>
        <source>改波特率</source>
        <translation>Set baud</translation>
    </message>
    <message>
        <source>反馈脉冲</source>
        <translation>Feedback pulses</translation>
    </message>
    <message>
        <source>4倍频运动</source>
        <translation>Quad-rate move</translation>
    </message>
    <message>
        <source>齿轮比运动</source>
        <translation>Gear-ratio move</translation>
    </message>
    <message>
        <source>反馈位置</source>
        <translation>Feedback position</translation>
    </message>
    <message>
        <source>到闭环位置</source>
        <translation>Go to position</translation>
    </message>
    <message>
        <source>%1（%2）</source>
        <translation>%1 (%2)</translation>
    </message>
    <message>
        <source>齿轮分子</source>
        <translation>Gear numerator</translation>
    </message>
    <message>
        <source>齿轮分母</source>
        <translation>Gear denominator</translation>
    </message>
    <message>
        <source>控制方向</source>
        <translation>Control direction</translation>
    </message>
    <message>
        <source>读齿轮分子</source>
        <translation>Read gear numerator</translation>
    </message>
    <message>
        <source>读齿轮分母</source>
        <translation>Read gear denominator</translation>
    </message>
    <message>
        <source>绝对位置</source>
        <translation>Absolute position</translation>
    </message>
    <message>
        <source>闭环绝对位置</source>
        <translation>Closed-loop absolute position</translation>
    </message>
    <message>
        <source>闭环绝对位置清零</source>
        <translation>Zero closed-loop absolute position</translation>
    </message>
    <message>
        <source>相对位置</source>
        <translation>Relative position</translation>
    </message>
    <message>
        <source>闭环相对位置</source>
        <translation>Closed-loop relative position</translation>
    </message>
    <message>
        <source>闭环相对位置清零</source>
        <translation>Zero closed-loop relative position</translation>
    </message>
    <message>
        <source>编码方向</source>
        <translation>Encoder direction</translation>
    </message>
    <message>
        <source>无积累误差</source>
        <translation>No accumulated error</translation>
    </message>
    <message>
        <source>有积累误差</source>
        <translation>With accumulated error</translation>
    </message>
    <message>
        <source>K1关</source>
        <translation>K1 off</translation>
    </message>
    <message>
        <source>K1开</source>
        <translation>K1 on</translation>
    </message>
    <message>
        <source>K2关</source>
        <translation>K2 off</translation>
    </message>
    <message>
        <source>K2开</source>
        <translation>K2 on</translation>
    </message>
    <message>
        <source>打开文件</source>
        <translation>Open file</translation>
    </message>
    <message>
        <source>隔</source>
        <translation>Gap</translation>
    </message>
    <message>
        <source>命令间隔(MS)</source>
        <translation>Command gap (ms)</translation>
    </message>
    <message>
        <source>按行循环执行命令</source>
        <translation>Run the commands in a loop</translation>
    </message>
    <message>
        <source>命令另存为</source>
        <translation>Save list as</translation>
    </message>
    <message>
        <source>命令列表</source>
        <translation>Command list</translation>
    </message>
    <message>
        <source>延时:</source>
        <translation>Delay:</translation>
    </message>
    <message>
        <source>毫秒50-6000</source>
        <translation>ms 50-6000</translation>
    </message>
    <message>
        <source>延时(毫秒)</source>
        <translation>Delay (ms)</translation>
    </message>
    <message>
        <source>插入命令</source>
        <translation>Insert delay</translation>
    </message>
    <message>
        <source>命令操作</source>
        <translation>List actions</translation>
    </message>
    <message>
        <source>删除</source>
        <translation>Delete</translation>
    </message>
    <message>
        <source>清空</source>
        <translation>Clear</translation>
    </message>
    <message>
        <source>%1添加IO取代命令</source>
        <translation>Capture %1 as IO substitution command</translation>
    </message>
    <message>
        <source>IN序号  54321</source>
        <translation>IN no.  54321</translation>
    </message>
    <message>
        <source>IO取代命令</source>
        <translation>IO substitution command</translation>
    </message>
    <message>
        <source>读取IO取代命令</source>
        <translation>Read IO substitution command</translation>
    </message>
    <message>
        <source>下载</source>
        <translation>Download</translation>
    </message>
    <message>
        <source>下载IO取代命令</source>
        <translation>Download IO substitution command</translation>
    </message>
    <message>
        <source>IO控制:</source>
        <translation>IO control:</translation>
    </message>
    <message>
        <source>＝命令</source>
        <translation>= command</translation>
    </message>
    <message>
        <source>运动</source>
        <translation>Move</translation>
    </message>
    <message>
        <source>位置运动: 正/负方向脉冲数:</source>
        <translation>Position move: +/- pulses:</translation>
    </message>
    <message>
        <source>位置运动脉冲数</source>
        <translation>Position move pulses</translation>
    </message>
    <message>
        <source>位置运动</source>
        <translation>Position move</translation>
    </message>
    <message>
        <source>方向:</source>
        <translation>Direction:</translation>
    </message>
    <message>
        <source>位置运动方向</source>
        <translation>Position move direction</translation>
    </message>
    <message>
        <source>脉冲数:</source>
        <translation>Pulses:</translation>
    </message>
    <message>
        <source>带方向位置运动脉冲数</source>
        <translation>Pulses of position move with direction</translation>
    </message>
    <message>
        <source>带方向位置运动</source>
        <translation>Position move with direction</translation>
    </message>
    <message>
        <source>恒速运动: 正/负方向速度:</source>
        <translation>Constant speed: +/- speed:</translation>
    </message>
    <message>
        <source>恒速运动速度</source>
        <translation>Constant-speed move speed</translation>
    </message>
    <message>
        <source>恒速运动</source>
        <translation>Constant-speed move</translation>
    </message>
    <message>
        <source>恒速运动方向</source>
        <translation>Constant-speed move direction</translation>
    </message>
    <message>
        <source>速度:</source>
        <translation>Speed:</translation>
    </message>
    <message>
        <source>带方向恒速运动速度</source>
        <translation>Speed of constant-speed move with direction</translation>
    </message>
    <message>
        <source>带方向恒速运动</source>
        <translation>Constant-speed move with direction</translation>
    </message>
    <message>
        <source>查找零点: 方向:</source>
        <translation>Homing: direction:</translation>
    </message>
    <message>
        <source>查找零点方向</source>
        <translation>Homing direction</translation>
    </message>
    <message>
        <source>归零1</source>
        <translation>Home 1</translation>
    </message>
    <message>
        <source>归零3</source>
        <translation>Home 3</translation>
    </message>
    <message>
        <source>归零2</source>
        <translation>Home 2</translation>
    </message>
    <message>
        <source>运动中改变速度:   新速度</source>
        <translation>Change speed:   new speed</translation>
    </message>
    <message>
        <source>新速度</source>
        <translation>New speed</translation>
    </message>
    <message>
        <source>执行</source>
        <translation>Apply</translation>
    </message>
    <message>
        <source>改变速度</source>
        <translation>Speed change</translation>
    </message>
    <message>
        <source>减速停止</source>
        <translation>Decel. stop</translation>
    </message>
    <message>
        <source>立即停止</source>
        <translation>Stop now</translation>
    </message>
    <message>
        <source>%1加入IO取代命令</source>
        <translation>Capture %1 as IO substitution command</translation>
    </message>
    <message>
        <source>运动因子</source>
        <translation>Motion factor</translation>
    </message>
    <message>
        <source>加速度</source>
        <translation>Acceleration</translation>
    </message>
    <message>
        <source>减速度</source>
        <translation>Deceleration</translation>
    </message>
    <message>
        <source>查询IN</source>
        <translation>Query IN</translation>
    </message>
    <message>
        <source>%1加入高级命令</source>
        <translation>Add %1 to command list</translation>
    </message>
    <message>
        <source>无校验检查</source>
        <translation>No checksum check</translation>
    </message>
    <message>
        <source>有校验检查</source>
        <translation>Checksum check</translation>
    </message>
    <message>
        <source>回8byte长</source>
        <translation>Reply 8 bytes</translation>
    </message>
    <message>
        <source>回协议长</source>
        <translation>Reply full length</translation>
    </message>
    <message>
        <source>出厂设置</source>
        <translation>Factory settings</translation>
    </message>
    <message>
        <source>LastChr值</source>
        <translation>LastChr value</translation>
    </message>
    <message>
        <source>以下CAN相关</source>
        <translation>CAN settings below</translation>
    </message>
    <message>
        <source>标准帧</source>
        <translation>Standard frame</translation>
    </message>
    <message>
        <source>扩展帧</source>
        <translation>Extended frame</translation>
    </message>
    <message>
        <source>CAN波特率</source>
        <translation>CAN baud rate</translation>
    </message>
    <message>
        <source>CAN发送数据(HEX)</source>
        <translation>CAN data to send (HEX)</translation>
    </message>
    <message>
        <source>HEX到CAN发送</source>
        <translation>Send HEX to CAN</translation>
    </message>
    <message>
        <source>加入高级命令</source>
        <translation>Add to command list</translation>
    </message>
    <message>
        <source>添加IO取代命令</source>
        <translation>Capture as IO substitution command</translation>
    </message>
    <message>
        <source>初速度</source>
        <translation>Start speed</translation>
    </message>
    <message>
        <source>最大速度</source>
        <translation>Max speed</translation>
    </message>
    <message>
        <source>末速度</source>
        <translation>End speed</translation>
    </message>
    <message>
        <source>归零速度</source>
        <translation>Homing speed</translation>
    </message>
    <message>
        <source>运动速度</source>
        <translation>Motion speed</translation>
    </message>
    <message>
        <source>左限</source>
        <translation>Left limit</translation>
    </message>
    <message>
        <source>右限</source>
        <translation>Right limit</translation>
    </message>
    <message>
        <source>零点</source>
        <translation>Zero point</translation>
    </message>
    <message>
        <source>左限</source>
        <comment>lamp legend</comment>
        <translation>Left</translation>
    </message>
    <message>
        <source>右限</source>
        <comment>lamp legend</comment>
        <translation>Right</translation>
    </message>
    <message>
        <source>零点</source>
        <comment>lamp legend</comment>
        <translation>Zero</translation>
    </message>
    <message>
        <source>左限右限零点</source>
        <translation>Left Right Zero</translation>
    </message>
    <message>
        <source>运动状态</source>
        <translation>Motion state</translation>
    </message>
    <message>
        <source>运动中</source>
        <translation>Moving</translation>
    </message>
    <message>
        <source>停止</source>
        <translation>Stop</translation>
    </message>
    <message>
        <source>新设值      查询值             运动相关查询</source>
        <translation>New value   Queried           Motion queries</translation>
    </message>
    <message>
        <source>%1新设值</source>
        <translation>%1 new value</translation>
    </message>
    <message>
        <source>查询%1</source>
        <translation>Query %1</translation>
    </message>
    <message>
        <source>查询设定值</source>
        <translation>Query the set value</translation>
    </message>
    <message>
        <source>%1查询值</source>
        <translation>%1 queried value</translation>
    </message>
    <message>
        <source>%1清零</source>
        <translation>Zero %1</translation>
    </message>
    <message>
        <source>清零</source>
        <translation>Zero</translation>
    </message>
    <message>
        <source>添加高级命令</source>
        <translation>Add to command list</translation>
    </message>
    <message>
        <source>字符串：</source>
        <translation>String:</translation>
    </message>
    <message>
        <source>发字符串</source>
        <translation>Send string</translation>
    </message>
    <message>
        <source>转16进制</source>
        <translation>To hex</translation>
    </message>
    <message>
        <source>16进制：</source>
        <translation>Hex:</translation>
    </message>
    <message>
        <source>发16进制</source>
        <translation>Send hex</translation>
    </message>
    <message>
        <source>记录并发16进制</source>
        <translation>Record and send hex</translation>
    </message>
    <message>
        <source>CRC第一字节</source>
        <translation>CRC first byte</translation>
    </message>
    <message>
        <source>CRC第二字节</source>
        <translation>CRC second byte</translation>
    </message>
    <message>
        <source>发送ASC</source>
        <translation>Send ASC</translation>
    </message>
    <message>
        <source>发送RTU</source>
        <translation>Send RTU</translation>
    </message>
    <message>
        <source>记录并发送ASC</source>
        <translation>Record and send ASC</translation>
    </message>
    <message>
        <source>记录并发送RTU</source>
        <translation>Record and send RTU</translation>
    </message>
    <message>
        <source>绝对位置</source>
        <comment>move to the absolute position</comment>
        <translation>Absolute</translation>
    </message>
</context>
</TS>
